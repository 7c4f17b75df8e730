#pragma once

// The program's application object: start-up in a fixed order, the two windows, the server threads,
// and the way out.
//
// Start-up (OnInit, main thread): the working folder becomes the program's install folder (where
// the settings template, the blank database, the web site, images and sounds lie); the settings
// file is copied from the template into the data folder when it is missing and loaded; the
// single-instance lock is taken (a second copy logs why and ends with exit status 255 before it
// touches the log's generations or the database); the log is rotated; the seat interface without
// hardware and the registries are set up; the web site shipped beside the program is copied into
// the data folder's "web" when that is absent (an existing one is never touched); then the server
// is put together as everywhere else (TournamentServer, controller/tournamentserver.h): the
// database is checked and its connection kept, the tournament model and controller are made, the
// tournament window opens with the quiz-room window as the application's top window, the web
// server (port "/Http/Port", 80 by default), the job handler and the background work start and
// the tournament is loaded.
//
// The server starts with the network off (gNetworkOff); the tournament window's Network menu
// switches it on.

#include <wx/app.h>
#include <wx/timer.h>

class TournamentView;
class wxSplashScreen;

// The web server's port setting (utils/startupsettings.h reads it).
inline constexpr char kConfigHttpPort[] = "/Http/Port";
// The operator's switch that adds a coordinator login (password on standard input).
inline constexpr char kAddCoordinatorSwitch[] = "--add-coordinator";
// The single-instance lock in the data folder.
inline constexpr char kInstanceLockFile[] = "RHServer.lock";
// Set (non-empty) when the program runs on a virtual display that no one sees: a second copy
// then shows no message box, which no one could close.
inline constexpr char kVirtualDisplayVariable[] = "RH_VIRTUAL_DISPLAY";
// The caption of the message box of a second copy.
inline constexpr char kSecondCopyCaption[] = "RallyHall is already running";

class RHServerApp : public wxApp {
  public:
    bool OnInit() override;
    // Stops the job handler, then the toolkit's own exit.
    int OnExit() override;
    // The splash bitmap "images/autr7.bmp" for 6 seconds at most; null when it cannot be read.
    wxSplashScreen* ShowSplash();
    // The tournament window at the place saved under "/RHServerPos".
    TournamentView* CreateMainWindow();
    // On every start the quiz-room window goes beside the tournament window when its own
    // place would cover it (views/serverwindowposition.h).
    void PlaceRoomWindowBeside();

  private:
    // A window manager places a window as it maps it, and some (openbox) set aside the place a
    // program asked for before: for kRoomPlacementTicks ticks of the timer after the windows
    // were shown, at least kRoomPlacementTickMs apart, the room window is placed again whenever
    // it covers the tournament window. Ticks rather than time: on a loaded machine the program
    // itself may be held up for seconds while the window manager gets to its windows, and it
    // still has its ticks to answer when it is.
    void OnRoomPlacementTick(wxTimerEvent& event);
    static constexpr int kRoomPlacementTickMs = 100;
    static constexpr int kRoomPlacementTicks = 100;
    wxTimer roomPlacement_;
    int roomPlacementTicks_ = 0;
    // The windows' sizes as the program last set them (wxDefaultSize before the first place).
    wxSize tournamentSize_ = wxDefaultSize;
    wxSize roomSize_ = wxDefaultSize;
};

wxDECLARE_APP(RHServerApp);

// Takes the single-instance lock in the data folder or ends the process (exit status 255) after
// logging "Mutex creation failed %d Exiting (another instance exist?)" (the log's echo puts it
// on standard output once) and, unless kVirtualDisplayVariable is set, saying in a message box
// (caption kSecondCopyCaption) that a copy is already running, or why the lock file could not
// be taken; the process ends when the box is closed. Main thread, after the toolkit started.
void CheckSingleInstance(const std::string& dataFolder);

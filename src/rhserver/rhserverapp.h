#pragma once

// The program's application object: start-up in a fixed order, the two windows, the server threads,
// and the way out.
//
// Start-up (OnInit, main thread): the working folder becomes the program's install folder (where
// the settings template, the blank database, the web site, images and sounds lie); the settings
// file is copied from the template into the data folder when it is missing and loaded; the
// single-instance lock is taken (a second copy logs why and ends with exit status 255 before it
// touches the log's generations or the database); the log is rotated; the seat interface without
// hardware, the registries and the database are set up; the web site shipped beside the program
// is copied into the data folder's "web" when that is absent (an existing one is never touched);
// the tournament model and controller are made; the tournament window opens with the quiz-room
// window as the application's top window; then the web server (port "/Http/Port", 80 by default),
// the job handler and the background work start and the tournament is loaded.
//
// The server starts with the network off (gNetworkOff); the tournament window's Network menu
// switches it on.

#include <wx/app.h>

class TournamentView;
class wxSplashScreen;

// The web server's port setting (utils/startupsettings.h reads it).
inline constexpr char kConfigHttpPort[] = "/Http/Port";
// The operator's switch that adds a coordinator login (password on standard input).
inline constexpr char kAddCoordinatorSwitch[] = "--add-coordinator";
// The single-instance lock in the data folder.
inline constexpr char kInstanceLockFile[] = "RHServer.lock";

class RHServerApp : public wxApp {
  public:
    bool OnInit() override;
    // Stops the job handler, then the toolkit's own exit.
    int OnExit() override;
    // The splash bitmap "images/autr7.bmp" for 6 seconds at most; null when it cannot be read.
    wxSplashScreen* ShowSplash();
    // The tournament window at the place saved under "/RHServerPos".
    TournamentView* CreateMainWindow();
    // With no place saved (a fresh start), the quiz-room window goes beside the tournament
    // window instead of on top of it.
    void PlaceRoomWindowBeside();
};

wxDECLARE_APP(RHServerApp);

// Takes the single-instance lock in the data folder or ends the process (exit status 255) after
// logging "Mutex creation failed %d Exiting (another instance exist?)".
void CheckSingleInstance(const std::string& dataFolder);

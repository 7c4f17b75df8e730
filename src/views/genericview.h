#pragma once

// The base of the quiz-room window: the one top-level frame on which the quizmaster runs a
// match. The rule-set windows (Nazarene, Wesleyan) derive from it and implement the RoomView
// operations through which the controllers, the dialogs and the model drive the screen; the
// base versions do nothing and answer neutral values.
//
// The base itself owns the two display switches read from the settings ("/DemoMode",
// "/UseSystemSpeakerBeep"), the drive notices, and the room's large message box.
//
// Lifetime: one window exists while the program runs. The window-making constructor installs
// it as gRoomView (the model layer's way to it); the destructor removes it from gRoomView and
// gMainView. Whoever makes the window sets gMainView.
//
// Threads: main thread only. The seat threads post their JumpReport and HardwareReport events
// to GetEventTarget(), which is the window itself; the window routes both (with the seat
// events' id 6700) to the controller gController, so the rule-set windows need not.

#include <wx/frame.h>

#include <string>

#include "model/roomview.h"

class HardwareReport;
class JumpReport;
class wxTimer;

class GenericView : public wxFrame, public RoomView {
  public:
    // A frame that is never shown; nothing is read and gRoomView is left alone.
    GenericView();
    // Creates the top-level frame (no parent, the standard frame style, window name "frame")
    // and reads the two switches. The rule-set windows pass the seat events' id (6700).
    GenericView(wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size);
    ~GenericView() override;

    // The quiz-room window of the rule set that the settings line "MainView=" names, titled
    // "RallyHall", at (10, 10), 600 × 400: "Nazarene" or "Wesleyan" (any case, the rest of the
    // line as it stands). Any other value, or none, is replaced by "Nazarene" in the settings
    // file (saved at once) and gives the Nazarene window. The caller keeps the window in
    // gMainView. Main thread.
    static GenericView* CreateView();

    // Base: lets the frame lay itself out. The rule-set windows lay their screen out here.
    virtual void OnSize(wxSizeEvent& event);

    void SetDemoMode(bool on) override;
    bool GetDemoMode() const { return demoMode_; }
    // Whether every beep of the room goes to the system speaker instead of a sound file.
    bool CheckSpeakerBeepDefault();
    // Stores the switch and writes "/UseSystemSpeakerBeep" ("true"/"false") to the settings
    // file, which is saved at once.
    void SetUseSystemSpeakerBeep(bool on);

    // The seat events, handed unchanged to gController (when it exists).
    void OnJumpReport(JumpReport& report);
    void OnHardwareReport(HardwareReport& report);

    // A removable volume was mounted at mountPath: logged, then handed to the controller,
    // which may copy the recent quizzes to it. The watcher of mounts calls it.
    void OnDriveArrival(const std::string& mountPath);
    // A volume was unmounted at mountPath: only logged.
    void OnDriveRemoval(const std::string& mountPath);

    // The large message box: a GenericMsgDialog of the window's size, shown modally.
    void ShowLargeMessage(const std::string& title, const std::string& text,
                          const wxColour& colour) override;

    // The new-captain dialog for the team ("Select a new Captain"), modal; its result.
    int SelectNewCaptain(int team) override;
    // Repaints the whole window.
    void Repaint() override;
    // Names, header, question, scores and seats from the model, then the layout of the rule
    // set's window (OnSize) for the model's team count, then a repaint.
    void ShowLoadedQuiz() override;
    // Destroys the window; the program is ending.
    void CloseWindow() override;

    wxEvtHandler* GetEventTarget() override { return this; }

  protected:
    // The window's 100 ms tick; made, started and owned by the rule-set window.
    wxTimer* timer = nullptr;

  private:
    bool demoMode_ = false;
    bool systemSpeakerBeep_ = false;
};

// The quiz-room window; null until it exists.
extern GenericView* gMainView;

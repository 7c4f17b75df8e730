#pragma once

// What the match model, the controllers, the dialogs' logic and the seat threads ask of the
// quiz-room window, without linking the window layer.
//
// The quiz-room window (GenericView, window layer) derives from RoomView, sets gRoomView to
// itself when it is made and clears it when it is destroyed. Code of this layer reaches it
// only through gRoomView, only when it is set and only on the main thread:
//
//     if (RoomView* view = gRoomView.load()) view->RefreshNames();
//
// The base operations do nothing and answer neutral values, so a model or controller runs
// the same without a window (on the tournament server before the window exists, and in
// tests, which install a recording RoomView).
//
// Seat threads never call these operations: they post JumpReport and HardwareReport events to
// GetEventTarget (wxQueueEvent), which the event loop delivers on the main thread.

#include <wx/colour.h>
#include <wx/defs.h>

#include <atomic>
#include <string>

class HardwareReport;
class wxCommandEvent;
class wxEvtHandler;

class RoomView {
  public:
    virtual ~RoomView() = default;

    // Shows a seat pad pressed or released.
    virtual void ShowSeatState(int team, int seat, bool pressed) {}
    // Re-reads the team and quizzer names from the model.
    virtual void RefreshNames() {}
    virtual void SpareHook(int value) {}
    // Rules a won jump: the jump dialog, then the controller's rulings.
    virtual void AdjudicateJump(int team, int seat) {}
    virtual void AdjudicateTieJump() {}
    // Shows a seat box found or lost.
    virtual void ShowHardwareEvent(const HardwareReport& report) {}
    virtual void SetDemoMode(bool on) {}
    virtual void ShowTournamentName(const std::string& text) {}
    virtual void ShowRoomTitle(const std::string& text) {}
    // Returns the Next Jump button to its normal colour and label.
    virtual void ShowNextJump() {}
    // Shows the model's current question number.
    virtual void ShowQuestionNumber() {}
    // The window's colour of a seat set; an unset colour in the base.
    virtual wxColour GetTeamColour(int seatSet) { return wxColour(); }
    // The question clock, in tenths of a second.
    virtual void SetTimer(int countdown, int delay) {}
    virtual int GetTimerCountdown() { return 0; }
    virtual int GetTimerDelay() { return 0; }
    virtual void ResetTimer(wxCommandEvent& event) {}
    virtual void CycleTimerLength(int unused) {}
    virtual void HoldForNoJump(wxCommandEvent& event) {}
    // Redraws the round information, question number, scores and seats from the model.
    virtual void RefreshAll() {}
    virtual void ShowTeamScore(int team) {}
    virtual void RefreshSeat(int team, int seat) {}
    virtual void FocusNextJump() {}
    // Rules a bonus: the bonus dialog, then the controller's rulings.
    virtual void AdjudicateBonus() {}
    // The quiz room's large message box (title, text in the given colour), shown modally; the
    // call returns when the quizmaster has closed it.
    virtual void ShowLargeMessage(const std::string& title, const std::string& text,
                                  const wxColour& colour) {}
    // Asks the quizmaster for the team's new captain (the new-captain dialog, modal). Returns
    // wxID_OK once a captain was stored, wxID_CANCEL when the quizmaster went on to a
    // challenge, appeal or foul instead. The base stores nothing and answers wxID_OK.
    virtual int SelectNewCaptain(int team) { return wxID_OK; }
    // Repaints the whole window.
    virtual void Repaint() {}
    // The model holds another quiz (loaded, started, or set up at start-up): the window
    // re-reads everything it shows, lays itself out again for the quiz's teams and repaints.
    virtual void ShowLoadedQuiz() {}
    // Closes the window for good; the program is ending.
    virtual void CloseWindow() {}

    // Where the seat threads post their events; null when there is no window to receive
    // them.
    virtual wxEvtHandler* GetEventTarget() { return nullptr; }
};

// The quiz-room window; null until it exists. Set and cleared on the main thread; any thread
// may test it, only the main thread may call through it.
extern std::atomic<RoomView*> gRoomView;

#pragma once

// Plays back the recording of a question, so that the quizmaster and the judges can hear again
// how it was read before a ruling. Opening the dialog stops the question recording
// (GenericController::StopQuestionRecording), so the current question's file is closed, and
// plays "rcds/Q<n>.wav" of the data folder for the model's current question (at least 1),
// falling back to "sounds/what a sound.wav" of the working folder when that cannot be loaded.
// "Previous Question" (7414) and "Current Question" (7415) play the previous or the current
// question again (the button pressed decides, not the state it is left in), falling back to
// "sounds/what a jump.wav"; each sets the other to the opposite state. OK ends the dialog with
// wxID_OK (5100).
//
// Sound goes through the toolkit's media player control (GStreamer on this platform) at half
// volume, with the toolkit's player controls, or, where it draws none, a row of our own
// (Play from the start, Stop, Volume). When nothing can be played (no file, no
// sound device, no player), the dialog still opens and the reason is logged (WARNING "Unable
// to play %s").
//
// The jump ruling dialog and the challenge, appeal and foul dialog open it from their "&Play"
// buttons with themselves as parent, id -1, the title "RallyHall Play Question Answer", the
// default position and size and the standard dialog style, on their stack, modally. Main
// thread only; reads gModel and gController, which must exist.

#include <wx/dialog.h>

#include <string>

class wxMediaCtrl;
class wxSlider;
class wxToggleButton;

class PlayDialog : public wxDialog {
  public:
    static constexpr int kPreviousId = 7414;
    static constexpr int kCurrentId = 7415;
    // The fallback sounds, relative to the working folder.
    static constexpr char kOpenFallback[] = "sounds/what a sound.wav";
    static constexpr char kButtonFallback[] = "sounds/what a jump.wav";

    PlayDialog(wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);
    ~PlayDialog() override;

    // The file loaded last ("" when neither it nor its fallback could be loaded) and whether
    // the player accepted to play it.
    const std::string& GetLoadedFile() const { return loadedFile_; }
    bool IsPlaying() const { return playing_; }
    wxToggleButton* GetPreviousToggle() const { return previousToggle_; }
    wxToggleButton* GetCurrentToggle() const { return currentToggle_; }
    wxMediaCtrl* GetMediaCtrl() const { return mediaCtrl_; }
    wxSlider* GetVolumeSlider() const { return volumeSlider_; }

  private:
    void OnOK(wxCommandEvent& event);
    void OnQuestionToggle(wxCommandEvent& event);
    // Loads the question's recording, or fallback when it cannot, and plays it.
    void PlayQuestion(int question, const char* fallback);
    bool Load(const std::string& file);

    wxToggleButton* previousToggle_ = nullptr;
    wxToggleButton* currentToggle_ = nullptr;
    wxMediaCtrl* mediaCtrl_ = nullptr;
    // Our volume control where the toolkit shows none; null otherwise.
    wxSlider* volumeSlider_ = nullptr;
    std::string loadedFile_;
    bool playing_ = false;

    wxDECLARE_EVENT_TABLE();
};

/*
 * Plays a question's recording through a media control, with a fallback sound when the recording
 * cannot be loaded. The constructor and the two toggle buttons both go through PlayQuestion, which
 * loads a file, sets the volume and starts the player. loadedFile_ and playing_ hold the outcome
 * of that call, and the Play button relies on loadedFile_ to know whether there is something to
 * replay. The recording has to be stopped before the first load.
 */
#include "dialogs/playdialog.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/mediactrl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>

#include "controller/genericcontroller.h"
#include "controller/questionrecording.h"
#include "model/genericmodel.h"
#include "support/database.h"
#include "utils/wxtext.h"
#include "weblib/logger.h"

namespace {

constexpr int kFirstToggleId = 7410;
constexpr int kVolumePercent = 50;

}  // namespace

wxBEGIN_EVENT_TABLE(PlayDialog, wxDialog)
    EVT_BUTTON(wxID_OK, PlayDialog::OnOK)
    EVT_COMMAND_RANGE(kFirstToggleId, PlayDialog::kCurrentId, wxEVT_TOGGLEBUTTON,
                      PlayDialog::OnQuestionToggle)
wxEND_EVENT_TABLE()

PlayDialog::PlayDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    // The current question's file is closed before it is played.
    gController->StopQuestionRecording();
    // A model question below 1 is played as question 1.
    const int question = std::max(gModel->GetCurrentQuestion(), 1);

    auto* toggles = new wxBoxSizer(wxHORIZONTAL);
    previousToggle_ = new wxToggleButton(this, kPreviousId, "Previous Question");
    currentToggle_ = new wxToggleButton(this, kCurrentId, "Current Question");
    // SetValue sends no toggle event, so this only shows the state; playback starts at the end of
    // the constructor.
    currentToggle_->SetValue(true);
    toggles->Add(previousToggle_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    toggles->Add(currentToggle_, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    mediaCtrl_ = new wxMediaCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(285, 70), 0,
                                 wxString(), wxDefaultValidator, "mediaCtrl");
    // Where the toolkit draws no controls of its own (GStreamer), a row of ours gives the
    // same: play again, stop, and the volume.
    wxBoxSizer* controls = nullptr;
    // The call returns false when the toolkit has no controls to show. Only then is volumeSlider_
    // created, so other code has to test it for null.
    if (!mediaCtrl_->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT)) {
        controls = new wxBoxSizer(wxHORIZONTAL);
        auto* play =
            new wxButton(this, wxID_ANY, "Play", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        auto* stop =
            new wxButton(this, wxID_ANY, "Stop", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        volumeSlider_ = new wxSlider(this, wxID_ANY, kVolumePercent, 0, 100);
        play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // An empty name means that neither the recording nor the fallback was loaded, so there
            // is nothing to rewind or play.
            if (!loadedFile_.empty()) {
                mediaCtrl_->Seek(0);
                playing_ = mediaCtrl_->Play();
            }
        });
        stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { mediaCtrl_->Stop(); });
        volumeSlider_->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
            // The slider runs from 0 to 100 and the player takes 0.0 to 1.0, so 50 becomes 0.5.
            mediaCtrl_->SetVolume(volumeSlider_->GetValue() / 100.0);
        });
        controls->Add(play, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        controls->Add(stop, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
        controls->Add(new wxStaticText(this, wxID_ANY, "Volume"), 0,
                      wxALIGN_CENTRE_VERTICAL | wxLEFT, 10);
        controls->Add(volumeSlider_, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    }

    auto* okRow = new wxBoxSizer(wxHORIZONTAL);
    auto* okButton = new wxButton(this, wxID_OK, "OK");
    okRow->Add(okButton, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(toggles, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    column->Add(mediaCtrl_, 1, wxEXPAND | wxALL, 5);
    if (controls != nullptr) column->Add(controls, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(okRow, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);

    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    okButton->SetFocus();
    Fit();
    Centre(wxBOTH);

    // Comes last because PlayQuestion uses mediaCtrl_ and reads the volume from volumeSlider_ when
    // there is one.
    PlayQuestion(question, kOpenFallback);
}

PlayDialog::~PlayDialog() {
    // The child windows are destroyed by the base class after this body, so the control can still
    // be used here.
    if (mediaCtrl_ != nullptr) mediaCtrl_->Stop();
}

bool PlayDialog::Load(const std::string& file) {
    // The player is handed an absolute path: a relative one would be resolved against its own
    // idea of the current folder.
    wxFileName name(ToWx(file));
    name.MakeAbsolute();
    // A missing file is turned down before the player sees it, so PlayQuestion goes straight on to
    // the fallback.
    if (!name.FileExists()) return false;
    return mediaCtrl_->Load(name.GetFullPath());
}

void PlayDialog::PlayQuestion(int question, const char* fallback) {
    const std::string recording = QuestionRecording::FileFor(GetDataFolder(), question);
    // Both results are reset first, so that a failed load does not leave the previous file's name
    // and state behind; the Play button would otherwise act on them.
    loadedFile_.clear();
    playing_ = false;
    if (Load(recording)) {
        loadedFile_ = recording;
    } else if (Load(fallback)) {
        loadedFile_ = fallback;
    } else {
        LogWarning(
            "Unable to play %s: neither it nor %s could be loaded (no file, sound device "
            "or player)",
            recording.c_str(), fallback);
        return;
    }
    // Set again for each file, from the slider when there is one, so the quizmaster's volume
    // carries over from one question to the next.
    mediaCtrl_->SetVolume((volumeSlider_ != nullptr ? volumeSlider_->GetValue() : kVolumePercent) /
                          100.0);
    // The file stays in loadedFile_ even when the player refuses it, so the Play button can try
    // again.
    playing_ = mediaCtrl_->Play();
    if (!playing_) LogWarning("Unable to play %s: the player refused it", loadedFile_.c_str());
}

// Stops the running sound, then works out the question from the button's id. The pressed button
// has already changed its state, and the other is set to the opposite. With current question 7,
// Previous plays 6 and Current plays 7.
void PlayDialog::OnQuestionToggle(wxCommandEvent& event) {
    mediaCtrl_->Stop();
    int question = gModel->GetCurrentQuestion();
    if (event.GetId() == kPreviousId) {
        currentToggle_->SetValue(!previousToggle_->GetValue());
        --question;
    } else if (event.GetId() == kCurrentId) {
        previousToggle_->SetValue(!currentToggle_->GetValue());
    }
    // At question 1, Previous gives 0, which is raised to 1, so the first question is played.
    PlayQuestion(std::max(question, 1), kButtonFallback);
}

void PlayDialog::OnOK(wxCommandEvent& /*event*/) { EndModal(wxID_OK); }

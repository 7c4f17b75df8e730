#include "views/nazareneview.h"

#include <wx/button.h>
#include <wx/gdicmn.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <climits>

#include "controller/genericcontroller.h"
#include "interfaces/seateventid.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "utils/buttonaccelerators.h"
#include "utils/fitfontsize.h"
#include "utils/wxtext.h"
#include "views/roomplatform.h"
#include "weblib/logger.h"

wxBEGIN_EVENT_TABLE(NazareneView, GenericView)
    EVT_BUTTON(NazareneView::kSetupExitId, NazareneView::OnSetupExit)
    EVT_BUTTON(NazareneView::kScoreSheetId, NazareneView::OnScoreSheet)
    EVT_BUTTON(NazareneView::kNextJumpId, NazareneView::OnNextJump)
    EVT_BUTTON(NazareneView::kLineUpsId, NazareneView::OnLineUps)
    EVT_BUTTON(NazareneView::kSubstitutionId, NazareneView::OnSubstitution)
    EVT_BUTTON(NazareneView::kKnockItOffId, NazareneView::OnKnockItOff)
    EVT_BUTTON(NazareneView::kChallengeId, NazareneView::OnChallengeAppealFoul)
    EVT_COMMAND_RANGE(NazareneView::kSeatButtonId, NazareneView::kLastHandledSeatButtonId,
                      wxEVT_BUTTON, NazareneView::OnSeatButton)
    EVT_BUTTON(NazareneView::kNoJumpId, NazareneView::OnNoJumpButton)
    EVT_BUTTON(NazareneView::kHoldId, NazareneView::OnNoJumpButton)
    EVT_BUTTON(NazareneView::kTimeOutId, NazareneView::OnTimeOut)
    EVT_BUTTON(NazareneView::kResetTimerId, NazareneView::OnResetTimerButton)
    EVT_BUTTON(NazareneView::kMsgId, NazareneView::OnSendMessage)
    EVT_BUTTON(NazareneView::kInfoId, NazareneView::OnInfo)
    EVT_SIZE(NazareneView::OnSize)
    EVT_CLOSE(NazareneView::OnClose)
    EVT_TIMER(NazareneView::kTimerId, NazareneView::OnTimer)
    EVT_CHAR_HOOK(NazareneView::OnChar)
wxEND_EVENT_TABLE()

namespace {

constexpr int kTeamNameBaseSize = 24;
constexpr int kTeamScoreBaseSize = 72;
constexpr int kQuizzerBaseSize = 20;
constexpr int kBigNumberBaseSize = 72;
constexpr int kCaptionBaseSize = 24;
constexpr int kHeaderBaseSize = 24;
constexpr int kHeadersShown = NazareneLayout::kHeaders;
const char kNoTeamName[] = "What?";
const char kQuestionDone[] = "Done";
const char* const kTeamColourNames[] = {"RED", "YELLOW", "GREEN", "BLUE"};

const long kLabelStyle = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_DOUBLE;
const long kHeaderStyle = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;

wxFont BaseFont(int pointSize) {
    return wxFont(pointSize, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false);
}

wxColour Named(const char* name) { return wxTheColourDatabase->Find(name); }

void Place(wxWindow* window, const LayoutRect& rect) {
    window->SetSize(rect.x, rect.y, rect.width, rect.height);
}

int Capped(int size) { return std::min(size, NazareneView::kMaxPointSize); }

wxString TeamNameText(int team) {
    std::string name = gModel != nullptr ? gModel->GetTeamName(team) : std::string();
    return name.empty() ? wxString(kNoTeamName) : ToWx(name);
}

wxString QuestionText(bool doneMarker) {
    if (doneMarker && gController != nullptr && gController->AuditQuiz()) return kQuestionDone;
    return wxString::Format("%d", gModel != nullptr ? gModel->GetCurrentQuestion() : 1);
}

}  // namespace

NazareneView::NazareneView(const wxString& title, const wxPoint& pos, const wxSize& size)
    : NazareneView(title, pos, size, RoomWindowFeatures::Nazarene()) {}

NazareneView::NazareneView(const wxString& title, const wxPoint& pos, const wxSize& size,
                           const RoomWindowFeatures& features)
    : GenericView(kSeatEventId, title, pos, size), features_(features) {
    teamCount_ = TeamCount();
    seatsPerTeam_ = SeatCount();
    GetRoomPlatform().PlaySound(kBeepSound, false);
    FillColoursAndFonts();

    for (int t = 0; t < kTeams; ++t) {
        teamNameLabels_[t] = new wxStaticText(this, wxID_ANY, TeamNameText(t), wxDefaultPosition,
                                              wxDefaultSize, kLabelStyle);
        teamScoreLabels_[t] = new wxStaticText(
            this, wxID_ANY, wxString::Format("%d", gModel ? gModel->GetTeamScore(t) : 0),
            wxDefaultPosition, wxDefaultSize, kLabelStyle);
    }
    for (int t = 0; t < kTeams; ++t) {
        for (int s = 0; s < kSeats; ++s) {
            seatButtons_[t][s] = new wxButton(this, kSeatButtonId + kSeats * t + s, " ");
            quizzerLabels_[t][s] = new wxStaticText(
                this, wxID_ANY, ToWx(gModel ? gModel->GetQuizzerName(t, s) : std::string()),
                wxDefaultPosition, wxDefaultSize,
                wxALIGN_LEFT | wxST_NO_AUTORESIZE | wxBORDER_NONE);
            counterLabels_[t][s] = new wxStaticText(
                this, wxID_ANY,
                wxString::Format("%d/%d", gModel ? gModel->GetQuizzerCorrect(t, s) : 0,
                                 gModel ? gModel->GetQuizzerErrors(t, s) : 0),
                wxDefaultPosition, wxDefaultSize,
                wxALIGN_RIGHT | wxST_NO_AUTORESIZE | wxBORDER_NONE);
        }
    }
    setupExitButton_ = new wxButton(this, kSetupExitId, "Setup\nE&xit");
    lineUpsButton_ = new wxButton(this, kLineUpsId, "&Line\nUps");
    if (features_.infoAndMsg) {
        infoButton_ = new wxButton(this, kInfoId, "&Info");
    } else {
        subButton_ = new wxButton(this, kSubstitutionId, "&Sub");
    }
    timeOutButton_ = new wxButton(this, kTimeOutId, "&Time\nOut");
    noJumpButton_ = new wxButton(this, kNoJumpId, "No\n&Jump\n(&5 sec)");
    nextJumpButton_ = new wxButton(this, kNextJumpId, "Next& Jump");
    challengeButton_ = new wxButton(this, kChallengeId, "&Challenge\n&Appeal\n&Foul");
    resetTimerButton_ = new wxButton(this, kResetTimerId, "&Reset\nTimer");
    scoreSheetButton_ = new wxButton(this, kScoreSheetId, "Score\nSheet");
    knockItOffButton_ = new wxButton(this, kKnockItOffId, "Knock it off");
    if (features_.infoAndMsg) msgButton_ = new wxButton(this, kMsgId, "Msg");

    timerCaption_ =
        new wxStaticText(this, wxID_ANY, "Timer", wxDefaultPosition, wxDefaultSize, kLabelStyle);
    if (features_.infoAndMsg) {
        spareClockLabel_ = new wxStaticText(this, wxID_ANY, "00:16", wxDefaultPosition,
                                            wxDefaultSize, kLabelStyle);
    }
    questionCaption_ =
        new wxStaticText(this, wxID_ANY, "Question", wxDefaultPosition, wxDefaultSize, kLabelStyle);
    clockLabel_ =
        new wxStaticText(this, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize, kLabelStyle);
    questionLabel_ = new wxStaticText(this, wxID_ANY, QuestionText(features_.doneMarker),
                                      wxDefaultPosition, wxDefaultSize, kLabelStyle);
    const wxString headers[kHeadersShown] = {
        ToWx(gModel ? gModel->GetTournament() : std::string()),
        wxString::Format("Division %s", ToWx(gModel ? gModel->GetDivision() : std::string())),
        wxString::Format("Room: %s Round: %s", ToWx(gModel ? gModel->GetRoom() : std::string()),
                         ToWx(gModel ? gModel->GetRound() : std::string())),
        ToWx(!gModel                          ? std::string()
             : !gModel->GetCaption(3).empty() ? gModel->GetCaption(3)
                                              : gModel->GetRulesMethod()),
    };
    for (int k = 0; k < kHeadersShown; ++k) {
        headerLabels_[k] = new wxStaticText(this, wxID_ANY, headers[k], wxDefaultPosition,
                                            wxDefaultSize, kHeaderStyle);
    }

    for (int t = 0; t < kTeams; ++t) {
        teamNameLabels_[t]->Hide();
        teamScoreLabels_[t]->Hide();
        for (int s = 0; s < kSeats; ++s) {
            seatButtons_[t][s]->Hide();
            quizzerLabels_[t][s]->Hide();
            counterLabels_[t][s]->Hide();
        }
    }
    knockItOffButton_->Hide();
    if (msgButton_ != nullptr) msgButton_->Hide();
    timerCaption_->Hide();
    if (spareClockLabel_ != nullptr) spareClockLabel_->Hide();
    questionCaption_->Hide();
    clockLabel_->Hide();
    questionLabel_->Hide();
    for (int k = 0; k < kHeadersShown; ++k) headerLabels_[k]->Hide();

    SetBackgroundColour(Named("BLACK"));
    // What a button reports as its colour while it has the theme's (the toolkit answers the
    // window's black); a button given it back is reset to the theme (PaintButton), not painted
    // black.
    normalButtonColour_ = setupExitButton_->GetBackgroundColour();
    InstallButtonAccelerators(this, {{'L', kLineUpsId},
                                     {'S', kSubstitutionId},
                                     {'T', kTimeOutId},
                                     {'H', kHoldId},
                                     {'J', kNoJumpId},
                                     {'5', kNoJumpId},
                                     {'C', kChallengeId},
                                     {'A', kChallengeId},
                                     {'F', kChallengeId},
                                     {'R', kResetTimerId},
                                     {'K', kKnockItOffId},
                                     {'X', kSetupExitId},
                                     {WXK_RETURN, kNextJumpId}});
    InstallMatchActions();
    timer = new wxTimer(this, kTimerId);
    timer->Start(kTickMs);
    nextJumpButton_->SetFocus();
}

NazareneView::~NazareneView() {
    if (timer != nullptr) timer->Stop();
    delete timer;
    timer = nullptr;
}

int NazareneView::TeamCount() const {
    return std::clamp(gModel != nullptr ? gModel->GetTeamCount() : 3, 1, kTeams);
}

int NazareneView::SeatCount() const {
    return std::clamp(gModel != nullptr ? gModel->GetSeatsPerTeam() : kSeats, 1, kSeats);
}

bool NazareneView::SeatEnabled(int seatSet, int seat) {
    return gSeatInterface != nullptr && gSeatInterface->IsSeatEnabled(seatSet, seat);
}

void NazareneView::FillColoursAndFonts() {
    backgroundColour_ = Named("BLACK");
    textColour_ = Named("WHITE");
    captionBackground_ = Named("BLUE");
    captionText_ = Named("BLACK");
    teamText_ = Named("BLACK");
    spareBackground_ = Named("WHITE");
    spareText_ = Named("RED");
    for (int i = 0; i < kTeams; ++i) {
        teamColours_[i] = i < 4 ? Named(kTeamColourNames[i]) : wxColour();
    }
    teamNameFont_ = BaseFont(kTeamNameBaseSize);
    teamScoreFont_ = BaseFont(kTeamScoreBaseSize);
    quizzerFont_ = BaseFont(kQuizzerBaseSize);
    bigNumberFont_ = BaseFont(kBigNumberBaseSize);
    captionFont_ = BaseFont(kCaptionBaseSize);
    for (wxFont& font : headerFonts_) font = BaseFont(kHeaderBaseSize);
}

void NazareneView::OnSize(wxSizeEvent& event) {
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    FillColoursAndFonts();
    NazareneLayout layout(width, height, TeamCount(), SeatCount());
    LayOutButtonRow(layout);
    LayOutTeamArea(width, height);
    LayOutTopBand(layout);
}

void NazareneView::LayOutButtonRow(const NazareneLayout& layout) {
    wxButton* const row[NazareneLayout::kButtonCount] = {
        setupExitButton_,
        lineUpsButton_,
        timeOutButton_,
        resetTimerButton_,
        nextJumpButton_,
        noJumpButton_,
        features_.infoAndMsg ? infoButton_ : subButton_,
        challengeButton_,
        scoreSheetButton_};
    for (int i = 0; i < NazareneLayout::kButtonCount; ++i) Place(row[i], layout.buttons[i]);
    SetDefaultItem(nextJumpButton_);
    // The first size event comes while the toolkit realizes the frame, when it cannot take
    // the focus yet; the focus follows once the event is done.
    CallAfter([this] { nextJumpButton_->SetFocus(); });
}

void NazareneView::LayOutTeamArea(int width, int height) {
    teamCount_ = TeamCount();
    seatsPerTeam_ = SeatCount();
    const int T = teamCount_;
    const int S = seatsPerTeam_;
    NazareneLayout layout(width, height, T, S);

    for (int t = 0; t < kTeams; ++t) {
        teamNameLabels_[t]->Hide();
        teamScoreLabels_[t]->Hide();
        for (int s = 0; s < kSeats; ++s) {
            seatButtons_[t][s]->Hide();
            quizzerLabels_[t][s]->Hide();
            counterLabels_[t][s]->Hide();
        }
    }

    int nameSize = INT_MAX;
    int scoreSize = INT_MAX;
    for (int t = 0; t < T; ++t) {
        wxStaticText* name = teamNameLabels_[t];
        name->SetSize(layout.teamName[t].width, layout.teamName[t].height);
        nameSize = std::min(nameSize, FitFontSize(teamNameFont_, name->GetLabel(), name, false, 1));
        wxStaticText* score = teamScoreLabels_[t];
        score->SetSize(layout.teamScore[t].width, layout.teamScore[t].height);
        scoreSize =
            std::min(scoreSize, FitFontSize(teamScoreFont_, score->GetLabel(), score, true, 1));
    }
    teamNameFont_.SetPointSize(Capped(nameSize));
    teamScoreFont_.SetPointSize(Capped(scoreSize));

    for (int t = 0; t < T; ++t) {
        const wxColour& colour =
            teamColours_[std::clamp(gModel ? gModel->GetTeamSeatSet(t) : t, 0, kTeams - 1)];
        wxStaticText* labels[2] = {teamNameLabels_[t], teamScoreLabels_[t]};
        const wxFont* fonts[2] = {&teamNameFont_, &teamScoreFont_};
        const LayoutRect* rects[2] = {&layout.teamName[t], &layout.teamScore[t]};
        for (int i = 0; i < 2; ++i) {
            labels[i]->SetBackgroundColour(colour);
            labels[i]->SetForegroundColour(teamText_);
            labels[i]->SetFont(*fonts[i]);
            Place(labels[i], *rects[i]);
            labels[i]->Show();
        }
    }

    // The quizzer font is fitted to the longest name (the first of equal length wins).
    wxStaticText* longest = quizzerLabels_[0][0];
    for (int t = 0; t < T; ++t) {
        for (int s = 0; s < S; ++s) {
            if (quizzerLabels_[t][s]->GetLabel().length() > longest->GetLabel().length()) {
                longest = quizzerLabels_[t][s];
            }
        }
    }
    wxStaticText* probe = quizzerLabels_[0][0];
    probe->SetSize(layout.quizzerName[0][0].width, layout.quizzerName[0][0].height);
    quizzerFont_.SetPointSize(
        Capped(FitFontSize(quizzerFont_, longest->GetLabel(), probe, false, 1)));

    int textHeight = 0;
    for (int t = 0; t < T; ++t) {
        for (int s = 0; s < S; ++s) {
            int w = 0;
            int h = 0;
            GetTextExtent(quizzerLabels_[t][s]->GetLabel(), &w, &h, nullptr, nullptr,
                          &quizzerFont_);
            textHeight = std::max(textHeight, h);
        }
    }
    NazareneLayout placed(width, height, T, S, textHeight);

    for (int t = 0; t < T; ++t) {
        const int seatSet = gModel ? gModel->GetTeamSeatSet(t) : t;
        for (int s = 0; s < S; ++s) {
            const bool named = !quizzerLabels_[t][s]->GetLabel().empty();
            Place(seatButtons_[t][s], placed.seatButton[t][s]);
            seatButtons_[t][s]->Show(named && SeatEnabled(seatSet, s));
            wxStaticText* labels[2] = {quizzerLabels_[t][s], counterLabels_[t][s]};
            const LayoutRect* rects[2] = {&placed.quizzerName[t][s], &placed.counter[t][s]};
            for (int i = 0; i < 2; ++i) {
                labels[i]->SetBackgroundColour(backgroundColour_);
                labels[i]->SetForegroundColour(textColour_);
                labels[i]->SetFont(quizzerFont_);
                Place(labels[i], *rects[i]);
                labels[i]->Show(named);
            }
        }
    }
}

void NazareneView::LayOutTopBand(const NazareneLayout& layout) {
    Place(timerCaption_, layout.timerCaption);
    Place(questionCaption_, layout.questionCaption);
    int captionSize = std::min(
        FitFontSize(captionFont_, timerCaption_->GetLabel(), timerCaption_, true, 1),
        FitFontSize(captionFont_, questionCaption_->GetLabel(), questionCaption_, true, 1));
    captionFont_.SetPointSize(Capped(captionSize));
    for (wxStaticText* caption : {timerCaption_, questionCaption_}) {
        caption->SetBackgroundColour(captionBackground_);
        caption->SetForegroundColour(captionText_);
        caption->SetFont(captionFont_);
        caption->Show();
    }

    Place(clockLabel_, layout.clock);
    Place(questionLabel_, layout.question);
    if (spareClockLabel_ != nullptr) Place(spareClockLabel_, layout.spareClock);
    int bigSize =
        std::min(FitFontSize(bigNumberFont_, clockLabel_->GetLabel(), clockLabel_, true, 1),
                 FitFontSize(bigNumberFont_, questionLabel_->GetLabel(), questionLabel_, true, 1));
    bigNumberFont_.SetPointSize(Capped(bigSize));
    for (wxStaticText* number : {clockLabel_, questionLabel_}) {
        number->SetBackgroundColour(backgroundColour_);
        number->SetForegroundColour(textColour_);
        number->SetFont(bigNumberFont_);
        number->Show();
    }
    if (spareClockLabel_ != nullptr) {
        spareClockLabel_->SetBackgroundColour(spareBackground_);
        spareClockLabel_->SetForegroundColour(spareText_);
        if (spareFont_.IsOk()) spareClockLabel_->SetFont(spareFont_);
        spareClockLabel_->Hide();
    }

    for (int k = 0; k < kHeadersShown; ++k) {
        wxStaticText* header = headerLabels_[k];
        Place(header, layout.header[k]);
        headerFonts_[k].SetPointSize(
            Capped(FitFontSize(headerFonts_[k], header->GetLabel(), header, false, 1)));
        header->SetFont(headerFonts_[k]);
        header->SetBackgroundColour(backgroundColour_);
        header->SetForegroundColour(textColour_);
        header->Show();
    }

    if (msgButton_ != nullptr) {
        Place(msgButton_, layout.msgButton);
        msgButton_->Show(gController != nullptr && gController->IsUseServer());
    }
}

void NazareneView::RefreshNames() {
    teamCount_ = TeamCount();
    seatsPerTeam_ = SeatCount();
    for (int t = 0; t < teamCount_; ++t) {
        teamNameLabels_[t]->SetLabel(TeamNameText(t));
        const int seatSet = gModel ? gModel->GetTeamSeatSet(t) : t;
        for (int s = 0; s < seatsPerTeam_; ++s) {
            std::string name = gModel ? gModel->GetQuizzerName(t, s) : std::string();
            quizzerLabels_[t][s]->SetLabel(ToWx(name));
            quizzerLabels_[t][s]->Show();
            wxButton* button = seatButtons_[t][s];
            button->Show(!name.empty() && SeatEnabled(seatSet, s));
            if (button->IsShown() && button->GetBackgroundColour() != normalButtonColour_) {
                button->SetBackgroundColour(GetTeamColour(seatSet));
            }
        }
    }
    ShowRoundInfo();
}

void NazareneView::ShowRoundInfo() {
    if (gModel == nullptr) return;
    headerLabels_[0]->SetLabel(ToWx(gModel->GetTournament()));
    headerLabels_[1]->SetLabel(wxString::Format("Division %s", ToWx(gModel->GetDivision())));
    headerLabels_[2]->SetLabel(
        wxString::Format("Room: %s Round: %s", ToWx(gModel->GetRoom()), ToWx(gModel->GetRound())));
    headerLabels_[3]->SetLabel(ToWx(gModel->GetRulesMethod()));
}

void NazareneView::ShowTournamentName(const std::string& text) {
    headerLabels_[0]->SetLabel(ToWx(text));
}

void NazareneView::ShowRoomTitle(const std::string& text) {
    headerLabels_[1]->SetLabel(wxString::Format("%s Room: %s", ToWx(text),
                                                ToWx(gModel ? gModel->GetRoom() : std::string())));
}

void NazareneView::ShowQuestionNumber() {
    questionLabel_->SetLabel(QuestionText(features_.doneMarker));
}

void NazareneView::ShowTeamScore(int team) {
    if (team < 0 || team >= kTeams) return;
    teamScoreLabels_[team]->SetLabel(
        wxString::Format("%d", gModel ? gModel->GetTeamScore(team) : 0));
}

void NazareneView::RefreshSeat(int team, int seat) {
    if (team < 0 || team >= kTeams || seat < 0 || seat >= kSeats || gModel == nullptr) return;
    const int correct = gModel->GetQuizzerCorrect(team, seat);
    const int errors = gModel->GetQuizzerErrors(team, seat);
    const std::string name = gModel->GetQuizzerName(team, seat);
    quizzerLabels_[team][seat]->SetLabel(ToWx(name));
    counterLabels_[team][seat]->SetLabel(wxString::Format("%d/%d", correct, errors));
    if (name.empty()) {
        quizzerLabels_[team][seat]->Hide();
        counterLabels_[team][seat]->Hide();
        seatButtons_[team][seat]->Hide();
        return;
    }
    quizzerLabels_[team][seat]->Show();
    counterLabels_[team][seat]->Show();
    const int seatSet = gModel->GetTeamSeatSet(team);
    seatButtons_[team][seat]->Show(SeatEnabled(seatSet, seat));
    const bool pressed = gSeatInterface != nullptr && gSeatInterface->IsSeatActive(seatSet, seat);
    ShowSeatState(team, seat, pressed);
    LogInfo("Seat refresh event %d %d %d %d", team, seat, pressed ? 1 : 0, seatSet);
}

void NazareneView::ShowSeatState(int team, int seat, bool pressed) {
    if (team < 0 || team >= TeamCount() || seat < 0 || seat >= SeatCount()) {
        LogError("Illegal seatEvent %d %d %d", team, seat, pressed ? 1 : 0);
        return;
    }
    wxButton* button = seatButtons_[team][seat];
    if (quizzerLabels_[team][seat]->GetLabel().empty()) {
        button->Hide();
        counterLabels_[team][seat]->Hide();
        quizzerLabels_[team][seat]->Hide();
        return;
    }
    const int seatSet = gModel ? gModel->GetTeamSeatSet(team) : team;
    const bool enabled = SeatEnabled(seatSet, seat);
    if (pressed) {
        LogInfo("Jumped Seat %d %d", team, seat);
        button->SetBackgroundColour(GetTeamColour(seatSet));
        if (enabled) button->Show();
        button->Refresh();
    } else {
        LogInfo("Not Jumped Seat %d %d", team, seat);
        PaintButton(button, normalButtonColour_);
        button->Show(enabled);
    }
}

void NazareneView::RefreshAll() {
    ShowRoundInfo();
    ShowQuestionNumber();
    teamCount_ = TeamCount();
    seatsPerTeam_ = SeatCount();
    for (int t = 0; t < teamCount_; ++t) {
        ShowTeamScore(t);
        for (int s = 0; s < seatsPerTeam_; ++s) RefreshSeat(t, s);
    }
}

wxColour NazareneView::GetTeamColour(int seatSet) {
    if (seatSet < 0 || seatSet >= kTeams) return wxColour();
    return teamColours_[seatSet];
}

void NazareneView::ShowNextJump() {
    PaintButton(nextJumpButton_, normalButtonColour_);
    nextJumpButton_->SetLabel("Next& Jump");
}

void NazareneView::PaintButton(wxButton* button, const wxColour& colour) {
    button->SetBackgroundColour(colour == normalButtonColour_ ? wxNullColour : colour);
}

void NazareneView::FocusNextJump() { nextJumpButton_->SetFocus(); }

void NazareneView::EnableDemo(bool on) { SetDemoMode(on); }

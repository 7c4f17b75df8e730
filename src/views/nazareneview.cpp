/*
 * Shows a quiz room as a window of labels and buttons filled from gModel, while gSeatInterface
 * says which seats are usable and pressed. The constructor makes the controls with the labels
 * hidden; a size event then places them through NazareneLayout, fits the fonts and sets laidOut_.
 * After that the Show and Refresh methods change texts and, where needed, fit the fonts or lay out
 * the team area again. The layout measures what the labels hold at that moment, so texts have to
 * be set before it runs.
 */
#include "views/nazareneview.h"

#include <wx/button.h>
#include <wx/control.h>
#include <wx/gdicmn.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "controller/genericcontroller.h"
#include "interfaces/seateventid.h"
#include "interfaces/seatinterface.h"
#include "model/genericmodel.h"
#include "utils/buttonaccelerators.h"
#include "utils/fitbuttonfont.h"
#include "utils/fitfontsize.h"
#include "utils/readablecolour.h"
#include "utils/wxtext.h"
#include "views/roomplatform.h"
#include "weblib/logger.h"

// Hold and No Jump share one handler, as they are two captions of one button. No button is made
// with the Hold id here; the H accelerator set up in the constructor carries it.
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
// One colour a seat set; the fifth is one that the black team texts read well on and that no
// other team has.
const char* const kTeamColourNames[] = {"RED", "YELLOW", "GREEN", "BLUE", "MAGENTA"};
// The widest texts that the score, clock and question labels and the counters show in a match.
// Their fonts fit these too, so a score or "Done" that comes later never outgrows its label and
// the sizes stay put while the match runs.
const char kWidestScore[] = "-888";
const char kWidestNumber[] = "88";
const char kWidestCounter[] = "8/8";
// The row of buttons keeps its captions inside the buttons: no padding of the theme's around
// them, and a font that shrinks with the window, never below this size.
const long kButtonStyle = wxBU_EXACTFIT;
constexpr int kSmallestButtonPoint = 6;

// Without wxST_NO_AUTORESIZE a label would resize itself to each new text and undo the size the
// layout gave it. The fonts are fitted to the labels, not the labels to the texts.
const long kLabelStyle = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_DOUBLE;
const long kHeaderStyle = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;

// For the labels only. Buttons keep the theme's font, held in normalButtonFont_, and change just
// its size.
wxFont BaseFont(int pointSize) {
    return wxFont(pointSize, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false);
}

// A name that the toolkit's colour database does not know gives an invalid colour without any
// error, so the spelling of a new name matters.
wxColour Named(const char* name) { return wxTheColourDatabase->Find(name); }

void Place(wxWindow* window, const LayoutRect& rect) {
    window->SetSize(rect.x, rect.y, rect.width, rect.height);
}

int Capped(int size) { return std::min(size, NazareneView::kMaxPointSize); }

// The text is returned with any "&" as it is. The constructor escapes it and RefreshNames sets it
// with SetLabelText, which escapes too; as a plain label, "A&B" would lose the sign and underline
// the B.
wxString TeamNameText(int team) {
    std::string name = gModel != nullptr ? gModel->GetTeamName(team) : std::string();
    return name.empty() ? wxString(kNoTeamName) : ToWx(name);
}

// Whether the text in the font fits the window's client area.
bool TextFits(wxWindow* window, const wxString& text, const wxFont& font) {
    // The font is passed to the measurement rather than taken from the window, so a caller can
    // test a font with any text. The client size leaves out the label's border, which the text
    // cannot use.
    int width = 0;
    int height = 0;
    int descent = 0;
    int leading = 0;
    window->GetTextExtent(text, &width, &height, &descent, &leading, &font);
    const wxSize client = window->GetClientSize();
    return width + leading <= client.x && height <= client.y;
}

// A text and the label it must fit.
using TextIn = std::pair<wxWindow*, wxString>;

// The size at which every text fits its label: the smallest of FitFontSize's answers, capped.
int FitEach(const wxFont& font, const std::vector<TextIn>& texts, bool singleLine) {
    // An empty list would leave INT_MAX, which Capped turns into kMaxPointSize. FitTeamScores
    // returns before it can get here without a label.
    int size = INT_MAX;
    for (const TextIn& text : texts) {
        size = std::min(size, FitFontSize(font, text.second, text.first, singleLine, 1));
    }
    return Capped(size);
}

wxString QuestionText(bool doneMarker) {
    // The feature flag is tested first, so a room without the marker does not call AuditQuiz from
    // here. Without a controller the number is shown, and without a model that number is 1.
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

    // Controls are made for the largest number of teams and seats, not for the quiz at hand. A
    // later quiz with more teams only has to show them, and the loops up to kTeams and kSeats
    // never meet a null pointer.
    for (int t = 0; t < kTeams; ++t) {
        teamNameLabels_[t] =
            new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(TeamNameText(t)),
                             wxDefaultPosition, wxDefaultSize, kLabelStyle);
        teamScoreLabels_[t] = new wxStaticText(
            this, wxID_ANY, wxString::Format("%d", gModel ? gModel->GetTeamScore(t) : 0),
            wxDefaultPosition, wxDefaultSize, kLabelStyle);
    }
    for (int t = 0; t < kTeams; ++t) {
        for (int s = 0; s < kSeats; ++s) {
            // Team and seat are packed into the id. With five seats to a team, seat 3 of team 2
            // has the offset 5 * 2 + 3 = 13, and dividing by the number of seats gives both back.
            // This lets one handler serve a whole range of ids.
            seatButtons_[t][s] = new wxButton(this, kSeatButtonId + kSeats * t + s, " ");
            quizzerLabels_[t][s] = new wxStaticText(
                this, wxID_ANY, ToWxLabel(gModel ? gModel->GetQuizzerName(t, s) : std::string()),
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
    auto button = [this](int id, const char* caption) {
        return new wxButton(this, id, caption, wxDefaultPosition, wxDefaultSize, kButtonStyle);
    };
    setupExitButton_ = button(kSetupExitId, "Setup\nE&xit");
    lineUpsButton_ = button(kLineUpsId, "&Line\nUps");
    // Info and Sub share one place in the button row and only one of them is made, so code that
    // needs the button has to choose by this flag. The Msg button and the spare clock exist only
    // with the flag on, which is why they are tested for null elsewhere.
    if (features_.infoAndMsg) {
        infoButton_ = button(kInfoId, "&Info");
    } else {
        subButton_ = button(kSubstitutionId, "&Sub");
    }
    timeOutButton_ = button(kTimeOutId, "&Time\nOut");
    noJumpButton_ = button(kNoJumpId, kNoJumpCaption);
    nextJumpButton_ = button(kNextJumpId, kNextJumpCaption);
    challengeButton_ = button(kChallengeId, "&Challenge\n&Appeal\n&Foul");
    resetTimerButton_ = button(kResetTimerId, "&Reset\nTimer");
    scoreSheetButton_ = button(kScoreSheetId, "Score\nSheet");
    knockItOffButton_ = button(kKnockItOffId, "Knock it off");
    if (features_.infoAndMsg) msgButton_ = button(kMsgId, "Msg");
    // Taken before any layout touches a button: FitButton starts from this font each time, so
    // captions that shrank with the window can grow back. MeasureButtonCaptions needs the font,
    // the frame and the captions of the finished buttons, so it has to follow them.
    normalButtonFont_ = setupExitButton_->GetFont();
    buttonFrame_ = ButtonFrame(setupExitButton_);
    MeasureButtonCaptions();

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
    // The order is that of the indexes SetHeader is called with, 0 to 3 from top to bottom. The
    // last line prefers the model's caption 3 and falls back to the rules method when that is
    // empty.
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
        headerLabels_[k] = new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(headers[k]),
                                            wxDefaultPosition, wxDefaultSize, kHeaderStyle);
    }

    // The labels and seat buttons have only default positions so far and would lie on top of each
    // other in the corner. The layout methods show the ones that are in use once they have a
    // place.
    for (int t = 0; t < kTeams; ++t) {
        teamNameLabels_[t]->Hide();
        teamScoreLabels_[t]->Hide();
        for (int s = 0; s < kSeats; ++s) {
            seatButtons_[t][s]->Hide();
            quizzerLabels_[t][s]->Hide();
            counterLabels_[t][s]->Hide();
        }
    }
    // This button is not part of the row that LayOutButtonRow places, so it is hidden here. Its id
    // is also bound to the K key below.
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
    // The keys carry the same ids as the buttons, so a key and a click end in the same handler of
    // the event table. J and 5 both mean No Jump, and C, A and F all mean Challenge, whose caption
    // marks those three letters.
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
    // The ticks come back to this window under kTimerId. The window owns the timer and deletes it
    // in its destructor.
    timer = new wxTimer(this, kTimerId);
    timer->Start(kTickMs);
    nextJumpButton_->SetFocus();
}

NazareneView::~NazareneView() {
    // Stopped before it is deleted, so that no tick is sent to a window that is going away. The
    // pointer is cleared so that nothing later in the destruction can find a deleted timer.
    if (timer != nullptr) timer->Stop();
    delete timer;
    timer = nullptr;
}

int NazareneView::TeamCount() const {
    // A model without teams (nothing loaded yet) shows no team column.
    return std::clamp(gModel != nullptr ? gModel->GetTeamCount() : 3, 0, kTeams);
}

int NazareneView::SeatCount() const {
    // Unlike the team count this is never 0, so code that has at least one team can also rely on a
    // first seat.
    return std::clamp(gModel != nullptr ? gModel->GetSeatsPerTeam() : kSeats, 1, kSeats);
}

bool NazareneView::SeatEnabled(int seatSet, int seat) {
    // The first argument is a seat set, not a team: callers translate with GetTeamSeatSet first,
    // as a team can sit at another set. Without a seat interface every seat counts as disabled,
    // and its button is hidden by the layout.
    return gSeatInterface != nullptr && gSeatInterface->IsSeatEnabled(seatSet, seat);
}

void NazareneView::FillColoursAndFonts() {
    // OnSize calls this again before each full layout, so that fitting starts from the base sizes
    // and not from the sizes an earlier, perhaps smaller, window left in the fonts.
    backgroundColour_ = Named("BLACK");
    textColour_ = Named("WHITE");
    captionBackground_ = Named("BLUE");
    captionText_ = Named("BLACK");
    teamText_ = Named("BLACK");
    spareBackground_ = Named("WHITE");
    spareText_ = Named("RED");
    for (int i = 0; i < kTeams; ++i) teamColours_[i] = Named(kTeamColourNames[i]);
    teamNameFont_ = BaseFont(kTeamNameBaseSize);
    teamScoreFont_ = BaseFont(kTeamScoreBaseSize);
    quizzerFont_ = BaseFont(kQuizzerBaseSize);
    bigNumberFont_ = BaseFont(kBigNumberBaseSize);
    captionFont_ = BaseFont(kCaptionBaseSize);
    for (wxFont& font : headerFonts_) font = BaseFont(kHeaderBaseSize);
}

void NazareneView::MeasureButtonCaptions() {
    // Measured at the smallest size FitButton may choose, so that in the smallest window allowed
    // below the captions still fit at that size.
    wxFont smallest = normalButtonFont_;
    smallest.SetPointSize(kSmallestButtonPoint);
    // No Jump and Hold appear on the same button at different times, so both count. Next Jump is
    // measured apart from these because it spans three columns.
    std::vector<wxString> oneColumn = {kNoJumpCaption, kHoldCaption};
    for (wxButton* button :
         {setupExitButton_, lineUpsButton_, timeOutButton_, resetTimerButton_,
          features_.infoAndMsg ? infoButton_ : subButton_, challengeButton_, scoreSheetButton_}) {
        oneColumn.push_back(button->GetLabel());
    }
    const wxSize column = ButtonSizeFor(this, oneColumn, smallest, buttonFrame_);
    const wxSize nextJump =
        ButtonSizeFor(this, {kNextJumpCaption, kWaitingCaption}, smallest, buttonFrame_);
    const wxSize msg = msgButton_ != nullptr
                           ? ButtonSizeFor(this, {msgButton_->GetLabel()}, smallest, buttonFrame_)
                           : wxSize(0, 0);
    buttonNeeds_ = {std::max(column.y, nextJump.y), msg.x, msg.y};
    // For example, columns of 60, a Next Jump of 150 and a row height of 45 give 11 * 60 = 660 by
    // 12 * 23 = 276. There u is 23, so the row can grow to the 45 it needs, within its limit of
    // 46.
    const LayoutRect area =
        NazareneLayout::SmallestClientArea(column.x, nextJump.x, buttonNeeds_.rowHeight);
    SetMinClientSize(wxSize(area.width, area.height));
}

void NazareneView::OnSize(wxSizeEvent& event) {
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    FillColoursAndFonts();
    // Good for the button row and the top band, neither of which depends on the height of the
    // quizzer names, hence the 0. LayOutTeamArea gets the bare size instead, because it builds
    // layouts of its own with that height.
    NazareneLayout layout(width, height, TeamCount(), SeatCount(), 0, buttonNeeds_);
    LayOutButtonRow(layout);
    LayOutTeamArea(width, height);
    LayOutTopBand(layout);
    // Until this is set, the Show and Refresh methods only change texts, because the labels have
    // no real size yet to measure a text against.
    laidOut_ = true;
}

void NazareneView::FitButton(wxButton* button, const std::vector<wxString>& otherCaptions) {
    std::vector<wxString> captions = otherCaptions;
    // The current caption always counts, and the others are those the button may show later. The
    // button must already have its place, since its own size is the limit. The result lies between
    // kSmallestButtonPoint and the size of the theme's font.
    captions.push_back(button->GetLabel());
    wxFont font = normalButtonFont_;
    font.SetPointSize(FitButtonFontSize(button, captions, normalButtonFont_, buttonFrame_,
                                        button->GetSize(), normalButtonFont_.GetPointSize(),
                                        kSmallestButtonPoint));
    button->SetFont(font);
}

void NazareneView::LayOutButtonRow(const NazareneLayout& layout) {
    // The order must be that of NazareneLayout::Button, because the index alone ties a button to
    // its rectangle.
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
    for (int i = 0; i < NazareneLayout::kButtonCount; ++i) {
        Place(row[i], layout.buttons[i]);
        // The two buttons whose captions change get a font that holds each of them.
        std::vector<wxString> other;
        if (row[i] == nextJumpButton_) other = {kNextJumpCaption, kWaitingCaption};
        if (row[i] == noJumpButton_) other = {kNoJumpCaption, kHoldCaption};
        FitButton(row[i], other);
    }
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
    // Remembers what the screen shows, as opposed to what the model holds now. RefreshAll compares
    // the two to see whether columns are missing, and FitCounters and FitTeamScores use these
    // values as limits, so they are set before either is called.
    laidOutTeams_ = T;
    laidOutSeats_ = S;
    // Only sizes and the team rows are used from this first layout. The offset of the names is not
    // known until their font is fitted, so the seats are placed from a second layout further down.
    NazareneLayout layout(width, height, T, S, 0, buttonNeeds_);

    // Everything is hidden first, up to the largest counts, so that columns of an earlier quiz
    // with more teams or seats do not stay on the screen. With no team the method ends in that
    // state.
    for (int t = 0; t < kTeams; ++t) {
        teamNameLabels_[t]->Hide();
        teamScoreLabels_[t]->Hide();
        for (int s = 0; s < kSeats; ++s) {
            seatButtons_[t][s]->Hide();
            quizzerLabels_[t][s]->Hide();
            counterLabels_[t][s]->Hide();
        }
    }
    if (T == 0) return;

    std::vector<TextIn> names;
    for (int t = 0; t < T; ++t) {
        // The labels get their new sizes before the fonts are fitted, because FitEach measures
        // against the label itself. They are moved to their places only after that.
        teamNameLabels_[t]->SetSize(layout.teamName[t].width, layout.teamName[t].height);
        teamScoreLabels_[t]->SetSize(layout.teamScore[t].width, layout.teamScore[t].height);
        names.push_back({teamNameLabels_[t], teamNameLabels_[t]->GetLabelText()});
    }
    teamNameFont_.SetPointSize(FitEach(teamNameFont_, names, false));
    FitTeamScores();

    for (int t = 0; t < T; ++t) {
        // A seat set out of range is clamped, since it indexes the colours: set 7 would take the
        // last colour. Without a model the team's own number serves as its set.
        const wxColour& colour =
            teamColours_[std::clamp(gModel ? gModel->GetTeamSeatSet(t) : t, 0, kTeams - 1)];
        // The team's texts stay black where black reads well on its colour (blue needs a light
        // text).
        const wxColour text = ReadableOn(teamText_, colour);
        wxStaticText* labels[2] = {teamNameLabels_[t], teamScoreLabels_[t]};
        const wxFont* fonts[2] = {&teamNameFont_, &teamScoreFont_};
        const LayoutRect* rects[2] = {&layout.teamName[t], &layout.teamScore[t]};
        for (int i = 0; i < 2; ++i) {
            labels[i]->SetBackgroundColour(colour);
            labels[i]->SetForegroundColour(text);
            labels[i]->SetFont(*fonts[i]);
            Place(labels[i], *rects[i]);
            labels[i]->Show();
        }
    }

    // The quizzer font is fitted to the longest name (the first of equal length wins).
    wxStaticText* longest = quizzerLabels_[0][0];
    for (int t = 0; t < T; ++t) {
        for (int s = 0; s < S; ++s) {
            if (quizzerLabels_[t][s]->GetLabelText().length() > longest->GetLabelText().length()) {
                longest = quizzerLabels_[t][s];
            }
        }
    }
    // The first label serves as a measuring window. All name fields have the same size, 8e by r,
    // so one fit holds for each of them; its real place is set in the loop at the end.
    wxStaticText* probe = quizzerLabels_[0][0];
    probe->SetSize(layout.quizzerName[0][0].width, layout.quizzerName[0][0].height);
    quizzerFont_.SetPointSize(
        Capped(FitFontSize(quizzerFont_, longest->GetLabelText(), probe, false, 1)));
    // Fills counterFonts_ and counterHeights_, which the placing loop below reads.
    FitCounters(layout);

    // The tallest name decides, so that all names share one offset and stand at the same height
    // within their rows.
    int textHeight = 0;
    for (int t = 0; t < T; ++t) {
        for (int s = 0; s < S; ++s) {
            int w = 0;
            int h = 0;
            GetTextExtent(quizzerLabels_[t][s]->GetLabelText(), &w, &h, nullptr, nullptr,
                          &quizzerFont_);
            textHeight = std::max(textHeight, h);
        }
    }
    // The same columns and rows as before, now with the names centred: a text height of 20 in a
    // row of 36 moves them down by 8.
    NazareneLayout placed(width, height, T, S, textHeight, buttonNeeds_);

    for (int t = 0; t < T; ++t) {
        const int seatSet = gModel ? gModel->GetTeamSeatSet(t) : t;
        for (int s = 0; s < S; ++s) {
            // A seat without a name shows nothing at all. A named seat that is disabled still
            // shows its name and counter, just no button.
            const bool named = !quizzerLabels_[t][s]->GetLabelText().empty();
            Place(seatButtons_[t][s], placed.seatButton[t][s]);
            seatButtons_[t][s]->Show(named && SeatEnabled(seatSet, s));
            // The counters are centred in the row by their own font's height.
            LayoutRect counter = placed.counter[t][s];
            // The rectangle already contains the offset of the names, so that is taken out and the
            // counter's own put in. In a row of 36, names 20 high have offset 8 and counters 24
            // high have 6, so the counter moves up by 2.
            counter.y += NazareneLayout::TextOffset(placed.rowHeight, counterHeights_[t]) -
                         placed.textOffset;
            wxStaticText* labels[2] = {quizzerLabels_[t][s], counterLabels_[t][s]};
            const LayoutRect* rects[2] = {&placed.quizzerName[t][s], &counter};
            const wxFont* fonts[2] = {&quizzerFont_, &counterFonts_[t]};
            for (int i = 0; i < 2; ++i) {
                labels[i]->SetBackgroundColour(backgroundColour_);
                labels[i]->SetForegroundColour(textColour_);
                labels[i]->SetFont(*fonts[i]);
                Place(labels[i], *rects[i]);
                labels[i]->Show(named);
            }
        }
    }
}

void NazareneView::FitCounters(const NazareneLayout& layout) {
    // Each team's counters get the font at which the widest of them fits their labels (and the
    // widest a match shows), whatever the names beside them need: one long name must not
    // shrink the counts the audience reads.
    wxStaticText* probe = counterLabels_[0][0];
    // As with the names, one label stands for all, since every counter field has the same size.
    // This leaves it at its old position, so the caller has to place it afterwards.
    probe->SetSize(layout.counter[0][0].width, layout.counter[0][0].height);
    for (int t = 0; t < kTeams; ++t) {
        counterFonts_[t] = BaseFont(kQuizzerBaseSize);
        counterHeights_[t] = 0;
        // Teams that are not shown keep the base font and a height of 0. Their counters are not
        // measured until a layout includes them.
        if (t >= laidOutTeams_) continue;
        std::vector<TextIn> counters = {{probe, kWidestCounter}};
        for (int s = 0; s < laidOutSeats_; ++s) {
            counters.push_back({probe, counterLabels_[t][s]->GetLabel()});
        }
        counterFonts_[t].SetPointSize(FitEach(counterFonts_[t], counters, false));
        // The height is that of the tallest text in the chosen font, kWidestCounter included, so
        // the counters of one team stand level with each other.
        for (const TextIn& counter : counters) {
            int w = 0;
            int h = 0;
            GetTextExtent(counter.second, &w, &h, nullptr, nullptr, &counterFonts_[t]);
            counterHeights_[t] = std::max(counterHeights_[t], h);
        }
    }
}

void NazareneView::FitTeamScores() {
    std::vector<TextIn> scores;
    for (int t = 0; t < laidOutTeams_; ++t) {
        scores.push_back({teamScoreLabels_[t], teamScoreLabels_[t]->GetLabelText()});
    }
    if (scores.empty()) return;
    // Tested against the first label only, as all score labels have the same size. Adding it
    // before the check for an empty list would measure a label that has not been laid out.
    scores.push_back({teamScoreLabels_[0], kWidestScore});
    teamScoreFont_.SetPointSize(FitEach(teamScoreFont_, scores, true));
    // All teams get the same font, so a score that grows too wide shrinks the others with it.
    // ShowTeamScore relies on this line, as it calls here without a new layout.
    for (int t = 0; t < laidOutTeams_; ++t) teamScoreLabels_[t]->SetFont(teamScoreFont_);
}

void NazareneView::FitBigNumbers() {
    // The clock and the question number share one font, so whichever of them has less room decides
    // for both. The current texts are included because they may be wider than the samples.
    std::vector<TextIn> numbers = {{clockLabel_, clockLabel_->GetLabelText()},
                                   {clockLabel_, kWidestNumber},
                                   {questionLabel_, questionLabel_->GetLabelText()},
                                   {questionLabel_, kWidestNumber}};
    if (features_.doneMarker) numbers.push_back({questionLabel_, kQuestionDone});
    bigNumberFont_.SetPointSize(FitEach(bigNumberFont_, numbers, true));
    clockLabel_->SetFont(bigNumberFont_);
    questionLabel_->SetFont(bigNumberFont_);
}

void NazareneView::FitHeader(int k) {
    // Each header line has a font of its own, so a long tournament name does not shrink the lines
    // below it. The label must have its size before this is called.
    wxStaticText* header = headerLabels_[k];
    headerFonts_[k].SetPointSize(
        Capped(FitFontSize(headerFonts_[k], header->GetLabelText(), header, false, 1)));
    header->SetFont(headerFonts_[k]);
}

void NazareneView::LayOutTopBand(const NazareneLayout& layout) {
    Place(timerCaption_, layout.timerCaption);
    Place(questionCaption_, layout.questionCaption);
    // Both captions use the smaller of the two sizes, so that "Timer" and "Question" look alike
    // although the shorter word would allow a larger font.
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

    // Clock and question are placed before FitBigNumbers, which measures against their sizes.
    Place(clockLabel_, layout.clock);
    Place(questionLabel_, layout.question);
    if (spareClockLabel_ != nullptr) Place(spareClockLabel_, layout.spareClock);
    FitBigNumbers();
    for (wxStaticText* number : {clockLabel_, questionLabel_}) {
        number->SetBackgroundColour(backgroundColour_);
        number->SetForegroundColour(textColour_);
        number->Show();
    }
    // The spare clock is placed and coloured but kept hidden by the layout. Its font is set only
    // when there is a valid one; otherwise the label keeps the font it has.
    if (spareClockLabel_ != nullptr) {
        spareClockLabel_->SetBackgroundColour(spareBackground_);
        spareClockLabel_->SetForegroundColour(spareText_);
        if (spareFont_.IsOk()) spareClockLabel_->SetFont(spareFont_);
        spareClockLabel_->Hide();
    }

    for (int k = 0; k < kHeadersShown; ++k) {
        wxStaticText* header = headerLabels_[k];
        Place(header, layout.header[k]);
        FitHeader(k);
        header->SetBackgroundColour(backgroundColour_);
        header->SetForegroundColour(textColour_);
        header->Show();
    }

    if (msgButton_ != nullptr) {
        // Placed and fitted even while hidden, so that it is ready to show. It is visible only in
        // a room that reports to a server.
        Place(msgButton_, layout.msgButton);
        FitButton(msgButton_, {});
        msgButton_->Show(gController != nullptr && gController->IsUseServer());
    }
}

void NazareneView::LayOutTeamAreaAgain() {
    int width = 0;
    int height = 0;
    // A change of text brings no size event, so the size is read from the window itself. Only the
    // team area is laid out, and the button row and top band stay untouched.
    GetClientSize(&width, &height);
    LayOutTeamArea(width, height);
}

void NazareneView::ShowLoadedQuiz() {
    // The texts are set as on a screen not yet laid out, so that none of them fits its fonts
    // or re-lays the team area by itself; OnSize then does it once for all of them.
    laidOut_ = false;
    GenericView::ShowLoadedQuiz();
}

void NazareneView::RefreshNames() {
    teamCount_ = TeamCount();
    seatsPerTeam_ = SeatCount();
    for (int t = 0; t < teamCount_; ++t) {
        // Unlike SetLabel, SetLabelText keeps an "&" in a name as text. The fitting code reads it
        // back with GetLabelText, so the escaping is not measured.
        teamNameLabels_[t]->SetLabelText(TeamNameText(t));
        const int seatSet = gModel ? gModel->GetTeamSeatSet(t) : t;
        for (int s = 0; s < seatsPerTeam_; ++s) {
            std::string name = gModel ? gModel->GetQuizzerName(t, s) : std::string();
            quizzerLabels_[t][s]->SetLabelText(ToWx(name));
            quizzerLabels_[t][s]->Show();
            wxButton* button = seatButtons_[t][s];
            button->Show(!name.empty() && SeatEnabled(seatSet, s));
            // A visible button in another colour than the theme's stands for a seat that has
            // jumped. It is painted anew because the team may have changed to another seat set and
            // so to another colour.
            if (button->IsShown() && button->GetBackgroundColour() != normalButtonColour_) {
                button->SetBackgroundColour(GetTeamColour(seatSet));
            }
        }
    }
    // New names (a quiz loaded, a line-up) get the fonts and columns that fit them.
    if (laidOut_) LayOutTeamAreaAgain();
    ShowRoundInfo();
}

void NazareneView::SetHeader(int k, const wxString& text) {
    wxStaticText* header = headerLabels_[k];
    // An unchanged text ends here, which spares the fitting and the redraw when the round's
    // details are refreshed without news.
    if (header->GetLabelText() == text) return;
    header->SetLabelText(text);
    if (laidOut_) FitHeader(k);
}

void NazareneView::ShowRoundInfo() {
    if (gModel == nullptr) return;
    // Without a game of its own the first line says why the file's newest game is not shown.
    const std::string untaken = gModel->HasGame() ? std::string() : gModel->GetUntakenGameNotice();
    SetHeader(0, ToWx(untaken.empty() ? gModel->GetTournament() : untaken));
    SetHeader(1, wxString::Format("Division %s", ToWx(gModel->GetDivision())));
    SetHeader(2, wxString::Format("Room: %s Round: %s", ToWx(gModel->GetRoom()),
                                  ToWx(gModel->GetRound())));
    SetHeader(3, ToWx(gModel->GetRulesMethod()));
}

// Uses the same line as the tournament from the model, so the next ShowRoundInfo replaces it.
void NazareneView::ShowTournamentName(const std::string& text) { SetHeader(0, ToWx(text)); }

void NazareneView::ShowRoomTitle(const std::string& text) {
    // Takes the place of the division line until ShowRoundInfo writes the division there again.
    SetHeader(1, wxString::Format("%s Room: %s", ToWx(text),
                                  ToWx(gModel ? gModel->GetRoom() : std::string())));
}

void NazareneView::ShowQuestionNumber() {
    questionLabel_->SetLabel(QuestionText(features_.doneMarker));
    // The font was fitted to two digits at least, so numbers up to 88 or so seldom get past this
    // test. A number like 100 can, and then the clock shrinks along with it.
    if (laidOut_ && !TextFits(questionLabel_, questionLabel_->GetLabel(), bigNumberFont_)) {
        FitBigNumbers();
    }
}

void NazareneView::ShowTeamScore(int team) {
    // Checked against the size of the array and not the number of teams: the score of a team that
    // is not shown may be set, but only labels that were laid out are measured below.
    if (team < 0 || team >= kTeams) return;
    wxStaticText* score = teamScoreLabels_[team];
    score->SetLabel(wxString::Format("%d", gModel ? gModel->GetTeamScore(team) : 0));
    if (laidOut_ && team < laidOutTeams_ && !TextFits(score, score->GetLabel(), teamScoreFont_)) {
        FitTeamScores();
    }
}

void NazareneView::RefreshSeat(int team, int seat) {
    if (team < 0 || team >= kTeams || seat < 0 || seat >= kSeats || gModel == nullptr) return;
    const int correct = gModel->GetQuizzerCorrect(team, seat);
    const int errors = gModel->GetQuizzerErrors(team, seat);
    const std::string name = gModel->GetQuizzerName(team, seat);
    wxStaticText* nameLabel = quizzerLabels_[team][seat];
    wxStaticText* counterLabel = counterLabels_[team][seat];
    nameLabel->SetLabelText(ToWx(name));
    counterLabel->SetLabel(wxString::Format("%d/%d", correct, errors));
    // An empty name means an empty seat. The counter text is set before this, so it is right when
    // a name arrives later.
    if (name.empty()) {
        nameLabel->Hide();
        counterLabel->Hide();
        seatButtons_[team][seat]->Hide();
        return;
    }
    nameLabel->Show();
    counterLabel->Show();
    const int seatSet = gModel->GetTeamSeatSet(team);
    seatButtons_[team][seat]->Show(SeatEnabled(seatSet, seat));
    // The seat's state is asked for afresh and handed to ShowSeatState, so a refresh also brings
    // the button's colour back in line. Without a seat interface the seat counts as not pressed.
    const bool pressed = gSeatInterface != nullptr && gSeatInterface->IsSeatActive(seatSet, seat);
    ShowSeatState(team, seat, pressed);
    LogInfo("Seat refresh event %d %d %d %d", team, seat, pressed ? 1 : 0, seatSet);
    // The name font is shared by all seats and the counter font by the team, so a text that
    // outgrows its field calls for the whole team area and not just this seat.
    if (laidOut_ && team < laidOutTeams_ && seat < laidOutSeats_ &&
        (!TextFits(nameLabel, nameLabel->GetLabelText(), quizzerFont_) ||
         !TextFits(counterLabel, counterLabel->GetLabel(), counterFonts_[team]))) {
        LayOutTeamAreaAgain();
    }
}

void NazareneView::ShowSeatState(int team, int seat, bool pressed) {
    // Stricter than RefreshSeat: the limits are the present numbers of teams and seats, so an
    // event for a seat the quiz does not use is logged and dropped, even though controls exist for
    // it.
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
    // A pressed seat takes its team's colour even while disabled, but only an enabled one is
    // brought into view. A seat that is not pressed goes back to the theme's look and is hidden
    // when disabled.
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
    // Seats beyond the columns now on the screen only get their texts in this loop, as RefreshSeat
    // does not measure them. The comparison after it then lays out the missing columns with all
    // texts in place.
    teamCount_ = TeamCount();
    seatsPerTeam_ = SeatCount();
    for (int t = 0; t < teamCount_; ++t) {
        ShowTeamScore(t);
        for (int s = 0; s < seatsPerTeam_; ++s) RefreshSeat(t, s);
    }
    // A quiz of another number of teams or seats than the screen shows gets its columns.
    if (laidOut_ && (teamCount_ != laidOutTeams_ || seatsPerTeam_ != laidOutSeats_)) {
        LayOutTeamAreaAgain();
    }
}

wxColour NazareneView::GetTeamColour(int seatSet) {
    // An invalid colour for a set out of range, where LayOutTeamArea clamps instead. Given to a
    // button as its background, it leaves the button with the theme's look.
    if (seatSet < 0 || seatSet >= kTeams) return wxColour();
    return teamColours_[seatSet];
}

void NazareneView::ShowNextJump() {
    // Undoes both signs of waiting, colour and caption. No fitting is needed, because
    // LayOutButtonRow chose a font that holds either caption.
    PaintButton(nextJumpButton_, normalButtonColour_);
    nextJumpButton_->SetLabel(kNextJumpCaption);
}

void NazareneView::PaintButton(wxButton* button, const wxColour& colour) {
    // Callers pass normalButtonColour_ to ask for the theme's look. Setting that colour itself
    // would make it a fixed background instead of removing the one set before.
    button->SetBackgroundColour(colour == normalButtonColour_ ? wxNullColour : colour);
}

void NazareneView::FocusNextJump() { nextJumpButton_->SetFocus(); }

void NazareneView::EnableDemo(bool on) { SetDemoMode(on); }

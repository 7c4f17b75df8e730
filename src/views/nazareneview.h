#pragma once

// The quiz-room window of the Nazarene rule set: a black screen with the question number and
// the clock at the top, one coloured column per team with its name and score, the team's
// quizzers below (seat button, name, correct/error counters) and a row of large buttons at the
// bottom. Every control is placed by NazareneLayout on each size event; no sizers.
//
// The window shows what the match model gModel and the seat interface gSeatInterface hold; it
// keeps only its controls, fonts and colours, and the question clock. The controller drives it
// through the RoomView operations implemented here. The window's keys (letters in both cases,
// "5" and Enter) are clicks of the buttons with their ids, hidden ones and the keyboard-only
// ids included (utils/buttonaccelerators.h).
//
// The match actions (nazareneviewactions.cpp): Next Jump arms the seats, a won jump or a seat
// button opens the jump ruling dialog and hands each ruling to the controller, the bonus
// dialog after a toss-up error, the challenge, appeal and foul chain with its foul-out
// follow-up, the other match dialogs, setup and quit. The 100 ms tick runs the question clock
// (views/questionclock.h) and its side duties (views/roomtickduties.h): stopping the question's
// recording, the ping, the chat's polling and the demo display. Sounds, the speaker beep, the
// browser and the clock come from views/roomplatform.h, so that nothing waits on them.
//
// While a ruling dialog is open the seats stay disarmed and a second ruling is refused, and a
// no-jump hold that runs out then does not close the question under the dialog.
//
// The Wesleyan window (views/wesleyanview.h) is this window with some of its features taken
// away (views/roomwindowfeatures.h).
//
// Made once by GenericView::CreateView; lives until the process ends. Main thread only.

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

#include "views/genericview.h"
#include "views/nazarenelayout.h"
#include "views/questionclock.h"
#include "views/roomtickduties.h"
#include "views/roomwindowfeatures.h"

class HelpMsgDialog;
class wxButton;
class wxDialog;
class wxStaticText;
class wxTimer;
class wxTimerEvent;

class NazareneView : public GenericView {
  public:
    // Ids of the window's controls; seat button (team t, seat s) is kSeatButtonId + 5t + s.
    static constexpr int kSetupExitId = 6701;
    static constexpr int kLineUpsId = 6702;
    static constexpr int kSubstitutionId = 6703;  // keyboard only here; the Sub button
    static constexpr int kTimeOutId = 6704;
    static constexpr int kNoJumpId = 6705;
    static constexpr int kNextJumpId = 6706;
    static constexpr int kChallengeId = 6707;
    static constexpr int kResetTimerId = 6708;
    static constexpr int kScoreSheetId = 6709;
    static constexpr int kHoldId = 6710;  // keyboard only
    static constexpr int kKnockItOffId = 6711;
    static constexpr int kMsgId = 6712;
    static constexpr int kInfoId = 7416;
    static constexpr int kSeatButtonId = 6720;
    // The seat buttons with a handler: the first three teams.
    static constexpr int kLastHandledSeatButtonId = 6734;
    static constexpr int kTimerId = 6760;
    static constexpr int kTickMs = 100;
    // The room's sounds, relative to the working folder.
    static constexpr char kBeepSound[] = "sounds/Beep.wav";
    static constexpr char kBeepOneSound[] = "sounds/Beepone.wav";
    static constexpr char kTurkeySound[] = "sounds/turkey.wav";
    static constexpr char kKnockSound[] = "sounds/Knock.wav";
    // The Next Jump button while the seats are armed.
    static constexpr unsigned char kWaitingRed = 255, kWaitingGreen = 153, kWaitingBlue = 0;
    // The largest point size any text of the screen gets.
    static constexpr int kMaxPointSize = 200;
    // The captions of the two buttons whose captions change.
    static constexpr char kNextJumpCaption[] = "Next& Jump";
    static constexpr char kWaitingCaption[] = "Waiting for Jump";
    static constexpr char kNoJumpCaption[] = "No\n&Jump\n(&5 sec)";
    static constexpr char kHoldCaption[] = "&Hold";

    NazareneView(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~NazareneView() override;

    // The full layout of the screen from the client size (colours, fonts, button row, team
    // area, top band). Every text gets a font at which it fits its control: the buttons'
    // captions too, down to a small size at the smallest windows; the scores, the clock, the
    // question number and the counters also fit the widest texts a match shows ("-888", "88",
    // "Done", "8/8"). The names share the font that fits the longest name; each team's
    // counters have a font of their own that fits that team's widest counter, so a long name
    // does not shrink them. A team's name and score are black on its colour unless black
    // reads poorly there (utils/readablecolour.h). With no team in the model no team column
    // is shown.
    void OnSize(wxSizeEvent& event) override;

    // The display operations below show names as they are ("&" is no mnemonic mark). Once the
    // screen is laid out, a text that no longer fits its control gets its font fitted again,
    // new names (RefreshNames) re-lay the team area out, and so does RefreshAll when the
    // model's number of teams or seats differs from the one laid out.

    void RefreshNames() override;
    // A loaded quiz: every text set first, then one layout (OnSize) that fits them all, not a
    // layout per step.
    void ShowLoadedQuiz() override;
    void ShowTournamentName(const std::string& text) override;
    void ShowRoomTitle(const std::string& text) override;
    void ShowNextJump() override;
    void ShowQuestionNumber() override;
    wxColour GetTeamColour(int seatSet) override;
    void RefreshAll() override;
    void ShowTeamScore(int team) override;
    void RefreshSeat(int team, int seat) override;
    void ShowSeatState(int team, int seat, bool pressed) override;
    void FocusNextJump() override;

    // ---- match actions and the clock ----

    void SetTimer(int countdown, int delay) override;
    int GetTimerCountdown() override;
    int GetTimerDelay() override;
    void ResetTimer(wxCommandEvent& event) override;
    void CycleTimerLength(int unused) override;
    void HoldForNoJump(wxCommandEvent& event) override;
    void AdjudicateJump(int team, int seat) override;
    void AdjudicateTieJump() override;
    void AdjudicateBonus() override;
    void ShowHardwareEvent(const HardwareReport& report) override;

    // One tick of the 100 ms timer: the clock's catch-up and steps, then the side duties.
    void Tick();
    const QuestionClock& GetClock() const { return clock_; }
    // Whether a jump, tie-jump or bonus ruling dialog is open.
    bool IsRulingOpen() const { return rulingOpen_; }
    wxTimer* GetTickTimer() const { return timer; }

    virtual void EnableDemo(bool on);
    // Header 0: tournament; 1: "Division %s"; 2: "Room: %s Round: %s"; 3: rules method.
    virtual void ShowRoundInfo();

    // The controls, for the match actions and for tests.
    wxButton* GetSeatButton(int team, int seat) const { return seatButtons_[team][seat]; }
    wxStaticText* GetQuizzerLabel(int team, int seat) const { return quizzerLabels_[team][seat]; }
    wxStaticText* GetCounterLabel(int team, int seat) const { return counterLabels_[team][seat]; }
    wxStaticText* GetTeamNameLabel(int team) const { return teamNameLabels_[team]; }
    wxStaticText* GetTeamScoreLabel(int team) const { return teamScoreLabels_[team]; }
    wxStaticText* GetQuestionLabel() const { return questionLabel_; }
    wxStaticText* GetClockLabel() const { return clockLabel_; }
    wxStaticText* GetHeaderLabel(int k) const { return headerLabels_[k]; }
    const wxColour& GetNormalButtonColour() const { return normalButtonColour_; }
    const wxFont& GetQuizzerFont() const { return quizzerFont_; }
    const wxFont& GetCounterFont(int team) const { return counterFonts_[team]; }

  protected:
    // A window with only some of the Nazarene window's features (the Wesleyan window).
    NazareneView(const wxString& title, const wxPoint& pos, const wxSize& size,
                 const RoomWindowFeatures& features);

    static constexpr int kTeams = NazareneLayout::kMaxTeams;
    static constexpr int kSeats = NazareneLayout::kMaxSeats;
    static constexpr int kHeaderSlots = 10;

    // Step 1 of every layout: colours from the colour database, fonts at their base sizes.
    void FillColoursAndFonts();
    // The buttons' captions (each its alternatives too) in the smallest button font: sets
    // buttonNeeds_ and makes the window's smallest client area one in which each caption of
    // the bottom row fits its button (NazareneLayout::SmallestClientArea).
    void MeasureButtonCaptions();
    // The button's font: the normal one, or smaller until each caption (its own and the others
    // given) fits the button.
    void FitButton(wxButton* button, const std::vector<wxString>& otherCaptions);
    // The fonts of the counters (one for each team laid out), of the scores, of the clock and
    // question number, of one header line.
    void FitCounters(const NazareneLayout& layout);
    void FitTeamScores();
    void FitBigNumbers();
    void FitHeader(int k);
    // A header line's text; its font is fitted again when the text changed.
    void SetHeader(int k, const wxString& text);
    // Gives the button the colour; the normal button colour resets it to the theme's.
    void PaintButton(wxButton* button, const wxColour& colour);
    // Whether the seat set's pad (set, seat) is switched on in the seat interface.
    static bool SeatEnabled(int seatSet, int seat);
    int TeamCount() const;
    int SeatCount() const;

    wxButton* setupExitButton_ = nullptr;
    wxButton* lineUpsButton_ = nullptr;
    wxButton* infoButton_ = nullptr;
    wxButton* timeOutButton_ = nullptr;
    wxButton* noJumpButton_ = nullptr;
    wxButton* nextJumpButton_ = nullptr;
    wxButton* challengeButton_ = nullptr;
    wxButton* resetTimerButton_ = nullptr;
    wxButton* scoreSheetButton_ = nullptr;
    wxButton* msgButton_ = nullptr;
    wxButton* knockItOffButton_ = nullptr;
    // In the Info button's place where the window has no Info and Msg buttons.
    wxButton* subButton_ = nullptr;

    int teamCount_ = 0;
    int seatsPerTeam_ = 0;
    // Set by the first layout; the teams and seats that the team area shows.
    bool laidOut_ = false;
    int laidOutTeams_ = 0;
    int laidOutSeats_ = 0;
    // The buttons' font before any fitting, and what the toolkit draws around a caption.
    wxFont normalButtonFont_;
    wxSize buttonFrame_;
    // What the buttons' captions need in the smallest button font (NazareneLayout).
    ButtonNeeds buttonNeeds_;
    wxColour teamColours_[kTeams];
    wxStaticText* teamNameLabels_[kTeams] = {};
    wxStaticText* teamScoreLabels_[kTeams] = {};
    wxButton* seatButtons_[kTeams][kSeats] = {};
    wxStaticText* quizzerLabels_[kTeams][kSeats] = {};
    wxStaticText* counterLabels_[kTeams][kSeats] = {};
    wxStaticText* timerCaption_ = nullptr;
    wxStaticText* questionCaption_ = nullptr;
    wxStaticText* clockLabel_ = nullptr;
    wxStaticText* questionLabel_ = nullptr;
    wxStaticText* spareClockLabel_ = nullptr;
    wxStaticText* headerLabels_[kHeaderSlots] = {};
    wxColour normalButtonColour_;

    wxFont teamNameFont_;
    wxFont teamScoreFont_;
    wxFont quizzerFont_;
    // A font for each team's counters, and the height of their texts in it.
    wxFont counterFonts_[kTeams];
    int counterHeights_[kTeams] = {};
    wxFont bigNumberFont_;
    wxFont captionFont_;
    wxFont spareFont_;
    wxFont headerFonts_[kHeaderSlots];

    // Colour roles.
    wxColour backgroundColour_;
    wxColour textColour_;
    wxColour captionBackground_;
    wxColour captionText_;
    wxColour teamText_;
    wxColour spareBackground_;
    wxColour spareText_;

  private:
    const RoomWindowFeatures features_;

    void OnSetupExit(wxCommandEvent& event);
    void OnScoreSheet(wxCommandEvent& event);
    void OnNextJump(wxCommandEvent& event);
    void OnLineUps(wxCommandEvent& event);
    void OnSubstitution(wxCommandEvent& event);
    void OnKnockItOff(wxCommandEvent& event);
    void OnChallengeAppealFoul(wxCommandEvent& event);
    void OnSeatButton(wxCommandEvent& event);
    void OnNoJumpButton(wxCommandEvent& event);
    void OnTimeOut(wxCommandEvent& event);
    void OnResetTimerButton(wxCommandEvent& event);
    void OnSendMessage(wxCommandEvent& event);
    void OnInfo(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnChar(wxKeyEvent& event);

    // Hands the dialogs that open the room's own dialogs their openers.
    void InstallMatchActions();
    // Demo mode: one random change of the labels (views/roomdemo.h), never of the match.
    void ShowDemoChange();
    // One clock step's effects on the screen and the match.
    void ApplyClockStep(const QuestionClock::Step& step);
    // The beep: the speaker's when that switch is on, else the sound file.
    void Beep(const char* soundFile, bool alone);
    // A ruling dialog at W/16 from the client's left, rowTwelfths × (H/12) from its top, (W/8)
    // × 7 wide (or as wide as its rows need) and its own height, kept on the display.
    void PlaceRulingDialog(wxDialog& dialog, int rowTwelfths);
    // The Next Jump button back to its normal colour and label, with the focus.
    void RestoreNextJump();
    // "Do you really want to exit?"; Yes ends the program.
    void AskQuit();

    void LayOutButtonRow(const NazareneLayout& layout);
    void LayOutTeamArea(int width, int height);
    // The team area again at the present client size.
    void LayOutTeamAreaAgain();
    void LayOutTopBand(const NazareneLayout& layout);

    QuestionClock clock_;
    RoomTickDuties duties_;
    // While set, the next jump or tie-jump ruling request only resets the Next Jump button.
    bool firstAdjudication_ = true;
    bool rulingOpen_ = false;
    // The chat with the tournament server: made on the first press of Msg, a child of the
    // window, kept for its life.
    HelpMsgDialog* chatDialog_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

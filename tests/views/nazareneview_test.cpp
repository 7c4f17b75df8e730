/*
 * Checks the room window against real toolkit controls: the texts it takes from the model, where
 * each control sits, its colour, its font and whether it is shown. The fixtures fill the model and
 * the pads first, then build the view, because the view reads both. A size event then lays the
 * controls out, and a test changes the model and calls one of the view's refresh methods before it
 * looks again. Expected rectangles come from a NazareneLayout computed beside the view. Globals
 * such as gMainView point at objects the tests own, so they are cleared before those objects go,
 * and the view goes before the model.
 */
#include "views/nazareneview.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller/genericcontroller.h"
#include "dialogs/roomtestsupport.h"
#include "model/nazarenemodel.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testfiles.h"
#include "utils/readablecolour.h"
#include "utils/wxtext.h"
#include "views/nazarenelayout.h"

namespace {

using roomtest::RoomModel;
using testenv::ScopedConfig;

// Lets a unique_ptr own the window and delete it at once through its base class, so it is gone
// before the model that was declared ahead of it.
struct ViewDeleter {
    void operator()(GenericView* view) const { delete view; }
};

// Turns a computed rectangle into the toolkit's type, so that it can be compared directly with a
// control's GetRect().
wxRect RectOf(const LayoutRect& r) { return wxRect(r.x, r.y, r.width, r.height); }

// A room of three named teams: team 0 with four quizzers, team 1 with three (on seat set 2),
// team 2 with none but its seat set's pads on.
class NazareneViewTest : public testing::Test {
  protected:
    // The view is built last because its labels take their first texts from the model during
    // construction. gSeatInterface is used here without being made here, so it must already exist
    // when this body runs, after settings_ and model_.
    NazareneViewTest() : settings_("[RallyHall]\n") {
        model_.SetTournament("Spring Meet");
        model_.SetDivision("Senior");
        model_.SetRoom("A");
        model_.SetRound("3");
        model_.SetTeamName(0, "Eagles");
        model_.SetTeamName(1, "Lions of Judah");
        model_.SetTeamSeatSet(1, 2);
        model_.SetTeamSeatSet(2, 1);
        const char* eagles[] = {"Ann", "Bartholomew", "Cy", "Dee"};
        for (int s = 0; s < 4; ++s) model_.SetQuizzerName(0, s, eagles[s]);
        const char* lions[] = {"Eve", "Fay", "Gus"};
        for (int s = 0; s < 3; ++s) model_.SetQuizzerName(1, s, lions[s]);
        model_.SetQuizzerCorrect(0, 1, 3);
        model_.SetQuizzerErrors(0, 1, 1);
        model_.SetTeamScore(0, 60);
        model_.SetTeamScore(1, 20);
        model_.SetCurrentQuestion(7);
        for (int s = 0; s < 5; ++s) {
            // The first argument is a seat set, not a team. Team 1 sits at set 2 and team 2 at set
            // 1, so the line for set 2 switches off seat 1 of team 1, which is Fay's.
            gSeatInterface->SetSeatEnabled(0, s, true);
            gSeatInterface->SetSeatEnabled(2, s, s != 1);  // Fay's pad is off
            gSeatInterface->SetSeatEnabled(1, s, true);
        }
        view_.reset(new NazareneView("RallyHall", wxPoint(10, 10), wxSize(600, 400)));
        gMainView = view_.get();
    }
    // Only the global is cleared by hand. The members then go in reverse order of declaration, so
    // view_ is deleted while model_ and settings_ still live.
    ~NazareneViewTest() override { gMainView = nullptr; }

    // Gives the window a client area of exactly this size and calls OnSize directly, so the layout
    // is done on return without waiting for the event loop. The event carries the outer size, but
    // the tests expect rectangles computed from the client size given here.
    void LayOut(int width, int height) {
        view_->SetClientSize(width, height);
        view_->Show();
        wxSizeEvent event(view_->GetSize());
        view_->OnSize(event);
    }

    // The order of these three matters: the settings must be in place before the model, and the
    // model before the view.
    ScopedConfig settings_;
    RoomModel model_;
    std::unique_ptr<NazareneView, ViewDeleter> view_;
};

// No size event has been sent yet, so this is the state straight after construction: the labels
// have their texts, but team names and seat buttons are still hidden.
TEST_F(NazareneViewTest, ControlsStartHiddenWithTheModelsTexts) {
    EXPECT_FALSE(view_->GetTeamNameLabel(0)->IsShown());
    EXPECT_EQ("Eagles", view_->GetTeamNameLabel(0)->GetLabel());
    // Team 2 was given no name, and an empty name is shown as "What?".
    EXPECT_EQ("What?", view_->GetTeamNameLabel(2)->GetLabel());
    EXPECT_EQ("60", view_->GetTeamScoreLabel(0)->GetLabel());
    // A counter reads correct/errors: the constructor gave Bartholomew 3 correct and 1 error.
    EXPECT_EQ("3/1", view_->GetCounterLabel(0, 1)->GetLabel());
    EXPECT_EQ("7", view_->GetQuestionLabel()->GetLabel());
    EXPECT_EQ("Spring Meet", view_->GetHeaderLabel(0)->GetLabel());
    EXPECT_EQ("Division Senior", view_->GetHeaderLabel(1)->GetLabel());
    EXPECT_EQ("Room: A Round: 3", view_->GetHeaderLabel(2)->GetLabel());
    EXPECT_FALSE(view_->GetSeatButton(0, 0)->IsShown());
    EXPECT_TRUE(view_->FindWindow(NazareneView::kNextJumpId)->IsShown());
    EXPECT_FALSE(view_->FindWindow(NazareneView::kKnockItOffId)->IsShown());
    EXPECT_FALSE(view_->FindWindow(NazareneView::kMsgId)->IsShown());
    // Seat button ids run on in steps of five per team, so team 2, seat 4 has the base id plus 14.
    EXPECT_EQ(NazareneView::kSeatButtonId + 5 * 2 + 4, view_->GetSeatButton(2, 4)->GetId());
}

TEST_F(NazareneViewTest, SizeEventLaysTheScreenOutInTeamColours) {
    LayOut(1200, 800);
    // The same sizes as the room, with three teams of five seats. The twelfth of the height is 800
    // / 12 = 66 and a column is 1200 / 3 = 400 wide, which puts team 1's name at x 400, y 198, 400
    // wide and 66 high.
    NazareneLayout layout(1200, 800, 3, 5);
    EXPECT_EQ(RectOf(layout.teamName[1]), view_->GetTeamNameLabel(1)->GetRect());
    EXPECT_EQ(RectOf(layout.teamScore[2]), view_->GetTeamScoreLabel(2)->GetRect());
    EXPECT_EQ(RectOf(layout.seatButton[1][2]), view_->GetSeatButton(1, 2)->GetRect());
    EXPECT_EQ(RectOf(layout.buttons[NazareneLayout::kNextJump]),
              view_->FindWindow(NazareneView::kNextJumpId)->GetRect());
    EXPECT_EQ(RectOf(layout.clock), view_->GetClockLabel()->GetRect());
    // For names and counters only x is compared: the layout lowers them by an offset that depends
    // on the text height, and this layout was computed without one.
    EXPECT_EQ(layout.quizzerName[1][0].x, view_->GetQuizzerLabel(1, 0)->GetPosition().x);
    EXPECT_EQ(layout.counter[0][3].x, view_->GetCounterLabel(0, 3)->GetPosition().x);

    // Colours follow the seat sets: team 1 sits at set 2 (green), team 2 at set 1 (yellow).
    EXPECT_EQ(wxTheColourDatabase->Find("RED"), view_->GetTeamNameLabel(0)->GetBackgroundColour());
    EXPECT_EQ(wxTheColourDatabase->Find("GREEN"),
              view_->GetTeamScoreLabel(1)->GetBackgroundColour());
    EXPECT_EQ(wxTheColourDatabase->Find("YELLOW"),
              view_->GetTeamNameLabel(2)->GetBackgroundColour());
    EXPECT_EQ(wxTheColourDatabase->Find("WHITE"),
              view_->GetQuizzerLabel(0, 0)->GetForegroundColour());

    // Named quizzers with their pad on get a seat button; Fay's pad is off; unnamed seats show
    // nothing. Only the first three team columns exist.
    EXPECT_TRUE(view_->GetSeatButton(0, 3)->IsShown());
    EXPECT_TRUE(view_->GetQuizzerLabel(0, 3)->IsShown());
    EXPECT_FALSE(view_->GetQuizzerLabel(0, 4)->IsShown());
    EXPECT_FALSE(view_->GetSeatButton(0, 4)->IsShown());
    EXPECT_TRUE(view_->GetQuizzerLabel(1, 1)->IsShown());
    EXPECT_TRUE(view_->GetCounterLabel(1, 1)->IsShown());
    EXPECT_FALSE(view_->GetSeatButton(1, 1)->IsShown());
    EXPECT_FALSE(view_->GetTeamNameLabel(3)->IsShown());
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(view_->GetHeaderLabel(k)->IsShown());
    EXPECT_FALSE(view_->FindWindow(NazareneView::kMsgId)->IsShown()) << "no tournament server";

    // Fonts are fitted anew for each size and never above 200 points.
    int bigFont = view_->GetClockLabel()->GetFont().GetPointSize();
    EXPECT_GT(bigFont, 6);
    EXPECT_LE(bigFont, NazareneView::kMaxPointSize);
    LayOut(600, 400);
    // The clock has half the width and height it had before, so a font that was kept from the
    // first layout would fail here.
    EXPECT_LT(view_->GetClockLabel()->GetFont().GetPointSize(), bigFont);
    EXPECT_EQ(RectOf(NazareneLayout(600, 400, 3, 5).teamName[2]),
              view_->GetTeamNameLabel(2)->GetRect());

    LayOut(1000, 700);
    std::string picture = testenv::SaveScreenshot(view_.get(), "nazareneview");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

TEST_F(NazareneViewTest, SeatStatesColourAndHideTheSeatButtons) {
    LayOut(1200, 800);
    // Taken before any pad is pressed, so that the release below can be checked against the colour
    // the button started with.
    const wxColour normal = view_->GetNormalButtonColour();
    // ShowSeatState takes the team, not the seat set. Team 1 sits at set 2, so its pressed button
    // turns that set's GREEN.
    view_->ShowSeatState(1, 0, true);
    EXPECT_EQ(wxTheColourDatabase->Find("GREEN"),
              view_->GetSeatButton(1, 0)->GetBackgroundColour());
    EXPECT_TRUE(view_->GetSeatButton(1, 0)->IsShown());
    view_->ShowSeatState(1, 0, false);
    EXPECT_EQ(normal, view_->GetSeatButton(1, 0)->GetBackgroundColour());

    // A pressed pad whose seat is switched off is coloured but stays hidden.
    view_->ShowSeatState(1, 1, true);
    EXPECT_FALSE(view_->GetSeatButton(1, 1)->IsShown());

    // Three calls outside the room: team 3 where the teams are 0 to 2, seat 5 where the seats are
    // 0 to 4, and team -1. Each must be logged once, with its team, seat and state, as in "3 0 1"
    // for the first.
    size_t mark = testenv::LogMark();
    view_->ShowSeatState(3, 0, true);
    view_->ShowSeatState(0, 5, true);
    view_->ShowSeatState(-1, 0, false);
    std::string log = testenv::LogSince(mark);
    EXPECT_EQ(3, testenv::CountOf(log, "Illegal seatEvent"));
    EXPECT_NE(std::string::npos, log.find("Illegal seatEvent 3 0 1"));

    // A quizzer who loses the name loses the seat's controls; a new name brings them back.
    model_.SetQuizzerName(0, 2, "");
    view_->RefreshSeat(0, 2);
    EXPECT_FALSE(view_->GetQuizzerLabel(0, 2)->IsShown());
    EXPECT_FALSE(view_->GetSeatButton(0, 2)->IsShown());
    model_.SetQuizzerName(0, 2, "Cyrus");
    model_.SetQuizzerCorrect(0, 2, 2);
    // The mark is taken anew after the first refresh of this seat, so only the second refresh can
    // supply the log line looked for below.
    mark = testenv::LogMark();
    view_->RefreshSeat(0, 2);
    EXPECT_EQ("Cyrus", view_->GetQuizzerLabel(0, 2)->GetLabel());
    EXPECT_EQ("2/0", view_->GetCounterLabel(0, 2)->GetLabel());
    EXPECT_TRUE(view_->GetSeatButton(0, 2)->IsShown());
    EXPECT_NE(std::string::npos, testenv::LogSince(mark).find("Seat refresh event 0 2 0 0"));
}

// RefreshAll is checked for the score, the question and the round, and RefreshNames for the team
// name. The emptied name comes back as "What?", as it does at construction.
TEST_F(NazareneViewTest, RefreshesShowTheModelAgain) {
    LayOut(1200, 800);
    model_.SetTeamScore(1, 45);
    model_.SetTeamName(0, "");
    model_.SetCurrentQuestion(12);
    model_.SetRound("4");
    view_->RefreshAll();
    EXPECT_EQ("45", view_->GetTeamScoreLabel(1)->GetLabel());
    EXPECT_EQ("12", view_->GetQuestionLabel()->GetLabel());
    EXPECT_EQ("Room: A Round: 4", view_->GetHeaderLabel(2)->GetLabel());
    view_->RefreshNames();
    EXPECT_EQ("What?", view_->GetTeamNameLabel(0)->GetLabel());

    view_->ShowTournamentName("Nationals");
    view_->ShowRoomTitle("Hall 2");
    EXPECT_EQ("Nationals", view_->GetHeaderLabel(0)->GetLabel());
    // The room title takes the second header line, where the division stood, and is followed by
    // the model's room.
    EXPECT_EQ("Hall 2 Room: A", view_->GetHeaderLabel(1)->GetLabel());

    EXPECT_EQ(wxTheColourDatabase->Find("BLUE"), view_->GetTeamColour(3));
    // A seat set without a colour gives an invalid wxColour, so a caller can test it with IsOk().
    EXPECT_FALSE(view_->GetTeamColour(7).IsOk());
}

TEST_F(NazareneViewTest, TheFifthSeatSetHasAColourOfItsOwnThatTheTeamTextReadsOn) {
    const wxColour fifth = view_->GetTeamColour(4);
    ASSERT_TRUE(fifth.IsOk());
    for (int set = 0; set < 4; ++set) EXPECT_NE(view_->GetTeamColour(set), fifth) << set;
    EXPECT_GE(ContrastRatio(fifth, *wxBLACK), kReadableContrast) << "black names and scores";

    // The view was built while the room had three teams. It already holds controls for five, so
    // raising the count and laying out again is enough to show the fifth column.
    model_.SetTeamCount(5);
    model_.SetTeamSeatSet(4, 4);
    model_.SetTeamName(4, "Doves");
    LayOut(1000, 700);
    EXPECT_EQ(fifth, view_->GetTeamNameLabel(4)->GetBackgroundColour());
    EXPECT_EQ(fifth, view_->GetTeamScoreLabel(4)->GetBackgroundColour());
}

// Black names and scores where black reads well on the team's colour; a light text on blue.
TEST_F(NazareneViewTest, EveryTeamsNameAndScoreReadOnItsColour) {
    model_.SetTeamCount(5);
    // Undoes the fixture's swap of sets 1 and 2, so that below the team index is also the seat set
    // and each of the five colours is tried once.
    for (int t = 0; t < 5; ++t) model_.SetTeamSeatSet(t, t);
    LayOut(1000, 700);
    for (int t = 0; t < 5; ++t) {
        for (wxStaticText* label : {view_->GetTeamNameLabel(t), view_->GetTeamScoreLabel(t)}) {
            const wxColour text = label->GetForegroundColour();
            EXPECT_EQ(view_->GetTeamColour(t), label->GetBackgroundColour()) << t;
            EXPECT_GE(ContrastRatio(text, label->GetBackgroundColour()), kReadableContrast) << t;
            // Checks both directions: team 3, on BLUE, must not have black text, and the other
            // four must have it.
            EXPECT_EQ(t != 3, text == *wxBLACK) << t << " " << text.GetAsString();
        }
    }
}

// The counters are fitted to the counts of their own column, not to the names: one long name
// makes the names smaller and leaves every counter as it was; a wider count makes only its own
// column's counters smaller. A room of four teams on a 1024 × 768 screen.
TEST_F(NazareneViewTest, OneLongQuizzerNameLeavesTheCountersAsTheyWere) {
    // The fixture's three teams become four, and the empty places of teams 2 and 3 are filled, so
    // that four columns of names and counters compete for the width.
    model_.SetTeamCount(4);
    model_.SetTeamSeatSet(3, 3);
    model_.SetTeamName(2, "Owls");
    model_.SetTeamName(3, "Doves");
    const char* more[2][5] = {{"Hal", "Ivy", "Jo", "Kit", "Lu"},
                              {"Oz", "Pia", "Quin", "Rex", "Sy"}};
    for (int t = 2; t < 4; ++t) {
        for (int s = 0; s < 5; ++s) model_.SetQuizzerName(t, s, more[t - 2][s]);
    }
    view_->RefreshNames();
    LayOut(1024, 768);
    int counterSizes[4];
    // Counters have one font per team column, while the quizzer names share one font over the
    // whole window. Both are noted before the long name arrives.
    for (int t = 0; t < 4; ++t) counterSizes[t] = view_->GetCounterFont(t).GetPointSize();
    const int nameSize = view_->GetQuizzerFont().GetPointSize();

    const std::string longName = "Bartholomew Maximilian Ashford";
    ASSERT_EQ(30u, longName.size());
    // Replaces Gus of team 1. Being the longest name in the window, it sets the shared name font
    // for all four teams.
    model_.SetQuizzerName(1, 2, longName);
    view_->RefreshNames();
    EXPECT_LT(view_->GetQuizzerFont().GetPointSize(), nameSize) << "the names fit the long one";
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(counterSizes[t], view_->GetCounterFont(t).GetPointSize()) << t;
        EXPECT_GT(counterSizes[t], view_->GetQuizzerFont().GetPointSize()) << t;
        // The font the view reports must also be the one its labels carry, or the comparison above
        // would say nothing about the screen.
        EXPECT_EQ(counterSizes[t], view_->GetCounterLabel(t, 0)->GetFont().GetPointSize()) << t;
    }
    EXPECT_EQ(longName, FromWx(view_->GetQuizzerLabel(1, 2)->GetLabelText()));
    std::string picture = testenv::SaveScreenshot(view_.get(), "nazareneview_4teams_longname");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;

    // A wider count than a match usually shows makes only its own column's counters smaller.
    model_.SetQuizzerCorrect(2, 3, 18);
    model_.SetQuizzerErrors(2, 3, 10);
    view_->RefreshSeat(2, 3);
    EXPECT_EQ("18/10", FromWx(view_->GetCounterLabel(2, 3)->GetLabel()));
    EXPECT_LT(view_->GetCounterFont(2).GetPointSize(), counterSizes[2]);
    for (int t : {0, 1, 3}) EXPECT_EQ(counterSizes[t], view_->GetCounterFont(t).GetPointSize());
    // Seat 3 holds the wide count, but the column shares one font, so all five counters are
    // measured: each text must fit the client width of its label.
    for (int s = 0; s < 5; ++s) {
        wxStaticText* counter = view_->GetCounterLabel(2, s);
        wxClientDC dc(counter);
        dc.SetFont(counter->GetFont());
        EXPECT_LE(dc.GetTextExtent(counter->GetLabel()).x, counter->GetClientSize().x) << s;
    }
}

TEST_F(NazareneViewTest, AModelWithoutTeamsShowsNoTeamColumnUntilItHasTeams) {
    // NazareneLayout treats a team count of 0 as one column, so its rectangles alone would still
    // give team 0 a place. The view has to hide the column by the model's count.
    model_.SetTeamCount(0);
    LayOut(1000, 700);
    for (int t = 0; t < 5; ++t) {
        EXPECT_FALSE(view_->GetTeamNameLabel(t)->IsShown()) << t;
        EXPECT_FALSE(view_->GetTeamScoreLabel(t)->IsShown()) << t;
        for (int s = 0; s < 5; ++s) {
            EXPECT_FALSE(view_->GetSeatButton(t, s)->IsShown());
            EXPECT_FALSE(view_->GetQuizzerLabel(t, s)->IsShown());
        }
    }
    EXPECT_TRUE(view_->GetQuestionLabel()->IsShown());
    EXPECT_TRUE(view_->FindWindow(NazareneView::kNextJumpId)->IsShown());
    std::string picture = testenv::SaveScreenshot(view_.get(), "nazareneview_noteams");
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;

    // A quiz of three teams is loaded: the redraw shows their columns at the present size.
    model_.SetTeamCount(3);
    // No size event is sent here, so RefreshAll itself has to place the new columns. They are
    // compared with the layout for 1000 x 700, the size set before.
    view_->RefreshAll();
    NazareneLayout layout(1000, 700, 3, 5);
    for (int t = 0; t < 3; ++t) {
        EXPECT_TRUE(view_->GetTeamNameLabel(t)->IsShown()) << t;
        EXPECT_EQ(RectOf(layout.teamScore[t]), view_->GetTeamScoreLabel(t)->GetRect()) << t;
    }
    EXPECT_TRUE(view_->GetSeatButton(1, 0)->IsShown()) << "Eve of the Lions";
    EXPECT_EQ(RectOf(layout.seatButton[1][0]), view_->GetSeatButton(1, 0)->GetRect());
    EXPECT_FALSE(view_->GetTeamNameLabel(3)->IsShown());
}

}  // namespace

namespace {

// A room machine whose key owns no game of its file (a copy of the server's, or a key made
// anew): the window does not show another room's newest game as its own, and says so in place
// of the tournament's name.
TEST(NazareneViewOwnGame, TheNewestGameOfAnotherRoomIsNamedInsteadOfShown) {
    // The settings and the database come before the model, and the key given here, ROOM-A, is the
    // one that decides which games are the room's own.
    ScopedConfig settings("[RallyHall]\nMainView=Nazarene\n/Tournament/Key4Server=ROOM-A\n");
    testenv::ScopedDatabase database;
    ASSERT_TRUE(database.InsertGame(8, "Spring", "Senior", "C", "3", "ROOM-C"));
    // Game 9 is the newer of the two, so its room and round are the ones the header names.
    ASSERT_TRUE(database.InsertGame(9, "Spring", "Senior", "Room D", "Round 3", ""));
    // This test uses the real NazareneModel without the fixture, so it makes and deletes the seat
    // interface itself. The inner block ends the view and the model before it is deleted.
    gSeatInterface = new SeatInterface();
    {
        NazareneModel model;
        gModel = &model;
        std::unique_ptr<NazareneView, ViewDeleter> view(
            new NazareneView("RallyHall", wxPoint(10, 10), wxSize(900, 600)));
        gMainView = view.get();
        view->ShowLoadedQuiz();
        EXPECT_FALSE(model.HasGame());
        EXPECT_EQ("Not this room's game: Room D, Round 3", view->GetHeaderLabel(0)->GetLabel());
        // No game was taken, so the model's room and round are empty and only the captions remain.
        EXPECT_EQ("Room:  Round: ", view->GetHeaderLabel(2)->GetLabel());
        std::string picture = testenv::SaveScreenshot(view.get(), "room_window_game_not_taken");
        EXPECT_TRUE(testenv::FileExists(picture)) << picture;
        gMainView = nullptr;
        // Reset by hand so that the window is destroyed while gModel still points to the living
        // model. Leaving it to the end of the block would destroy it after gModel was cleared.
        view.reset();
        gModel = nullptr;
    }
    delete gSeatInterface;
    gSeatInterface = nullptr;
}

TEST_F(NazareneViewTest, KeysClickTheirButtonsHiddenOnesToo) {
    std::map<int, int> clicks;
    // A handler bound later is called first, and this one does not call Skip(), so each click is
    // counted and goes no further.
    view_->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { ++clicks[event.GetId()]; });
    for (int id : {NazareneView::kKnockItOffId, NazareneView::kHoldId, NazareneView::kNoJumpId}) {
        // A key arrives as a menu event carrying a button's id, and the view must answer with a
        // button event of the same id. It cannot depend on the button being shown or even
        // existing, as the first two ids prove.
        wxCommandEvent key(wxEVT_MENU, id);
        view_->ProcessWindowEvent(key);
    }
    EXPECT_EQ(1, clicks[NazareneView::kKnockItOffId]) << "the hidden Knock it off button";
    EXPECT_EQ(1, clicks[NazareneView::kHoldId]) << "an id without a button";
    EXPECT_EQ(1, clicks[NazareneView::kNoJumpId]);
}

}  // namespace

namespace {

// The widest texts of a match at every team count and window size: each text the window shows
// must fit inside its control.
struct Legibility {
    int teams;
    // Size of the client area in pixels. A width of 0 means the smallest area the window allows,
    // which is known only once the window exists.
    int width;
    int height;
};

// Names both the test case and its screenshot, so it must be unique and usable in a file name: {3,
// 600, 358} gives "3teams_600x358" and {3, 0, 0} gives "3teams_smallest".
std::string Describe(const testing::TestParamInfo<Legibility>& info) {
    if (info.param.width == 0) return std::to_string(info.param.teams) + "teams_smallest";
    return std::to_string(info.param.teams) + "teams_" + std::to_string(info.param.width) + "x" +
           std::to_string(info.param.height);
}

// What the toolkit draws around a caption of a button of the window's style: measured on a
// button of its own.
wxSize ButtonFrameOf(wxWindow* parent) {
    // Two lines: a button of one line has a least height of the toolkit's own.
    auto* probe =
        new wxButton(parent, wxID_ANY, "Ag\nAg", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // The caption is measured in the button's own font and taken from the button's best size. What
    // is left over is the border and padding the toolkit adds on each axis.
    wxClientDC dc(probe);
    dc.SetFont(probe->GetFont());
    wxSize text = dc.GetMultiLineTextExtent("Ag\nAg");
    wxSize frame = probe->GetBestSize() - text;
    probe->Destroy();
    return frame;
}

// Runs once per team count and window size. It starts with short team names, and the test brings
// in the widest texts after the layout, as a match would.
class RoomLegibilityTest : public testing::TestWithParam<Legibility> {
  protected:
    RoomLegibilityTest() {
        model_.SetTeamCount(GetParam().teams);
        model_.SetTournament("Spring Meet");
        model_.SetDivision("Senior");
        model_.SetRoom("A");
        model_.SetRound("3");
        // All five teams are filled whatever the count, so a column beyond the count has names and
        // enabled pads and must still stay hidden.
        for (int t = 0; t < 5; ++t) {
            model_.SetTeamSeatSet(t, t);
            model_.SetTeamName(t, "Team " + std::to_string(t + 1));
            for (int s = 0; s < 5; ++s) {
                model_.SetQuizzerName(t, s, kQuizzers[s]);
                gSeatInterface->SetSeatEnabled(t, s, true);
            }
        }
        model_.SetCurrentQuestion(1);
        view_.reset(new NazareneView("RallyHall", wxPoint(0, 0), wxSize(600, 400)));
        gMainView = view_.get();
    }
    // gController may point at controller_, a member, so it is cleared before the members are
    // destroyed.
    ~RoomLegibilityTest() override {
        gMainView = nullptr;
        gController = nullptr;
    }

    // Every shown label's text and every shown button's caption against its control.
    void ExpectEveryTextFits() {
        const wxSize frame = ButtonFrameOf(view_.get());
        for (wxWindow* child : view_->GetChildren()) {
            // Hidden controls are skipped because their texts are not on the screen and need not
            // fit.
            if (!child->IsShown()) continue;
            if (auto* label = dynamic_cast<wxStaticText*>(child)) {
                wxClientDC dc(label);
                dc.SetFont(label->GetFont());
                // GetLabelText gives the text as drawn, without the doubled "&" a label needs to
                // show one.
                const wxSize text = dc.GetTextExtent(label->GetLabelText());
                const wxSize client = label->GetClientSize();
                EXPECT_LE(text.x, client.x) << "'" << label->GetLabelText() << "' is too wide";
                EXPECT_LE(text.y, client.y) << "'" << label->GetLabelText() << "' is too high";
            } else if (auto* button = dynamic_cast<wxButton*>(child);
                       button != nullptr && !button->GetLabelText().Strip(wxString::both).empty()) {
                // Button captions may run over several lines, so they are measured as multi-line
                // text. The frame is added because a button's size includes its border, while a
                // label is compared by its client area.
                wxClientDC dc(button);
                dc.SetFont(button->GetFont());
                const wxSize text = dc.GetMultiLineTextExtent(button->GetLabelText());
                const wxSize size = button->GetSize();
                const wxString caption = button->GetLabelText();
                EXPECT_LE(text.x + frame.x, size.x) << "'" << caption << "' is cut at the sides";
                EXPECT_LE(text.y + frame.y, size.y) << "'" << caption << "' is cut at the top";
                // As the toolkit itself measures the caption in its font.
                const wxSize best = button->GetBestSize();
                EXPECT_LE(best.x, size.x) << "'" << caption << "' needs " << best.x << " wide";
                EXPECT_LE(best.y, size.y) << "'" << caption << "' needs " << best.y << " high";
            }
        }
    }

    static constexpr const char* kQuizzers[5] = {"Bartholomew", "Ann", "Christopher", "Di",
                                                 "Maximilian"};
    // 30 characters, with an "&"; the model keeps a team's record under its name.
    static std::string LongTeam(int team) {
        // 29 fixed characters and one digit: team 0 gives "Saints & Sinners of Galilee R1", 30
        // characters, and the digit keeps the five names apart.
        return "Saints & Sinners of Galilee R" + std::to_string(team + 1);
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    RoomModel model_;
    GenericController controller_;
    std::unique_ptr<NazareneView, ViewDeleter> view_;
};

TEST_P(RoomLegibilityTest, TheWidestTextsOfAMatchFitTheirControls) {
    const Legibility& p = GetParam();
    ASSERT_EQ(30u, LongTeam(0).size());
    // Read before any resizing. The bounds checked below tie this minimum to the 600 x 400 and 600
    // x 358 cases, which must not be smaller than it.
    const wxSize smallest = view_->GetMinClientSize();
    if (p.width == 0) {
        ASSERT_GT(smallest.x, 0);
        ASSERT_GT(smallest.y, 0);
        ASSERT_LE(smallest.x, 600) << "the window's first size holds its captions";
        ASSERT_LE(smallest.y, 358) << "so does the window shortened on a 1024 x 768 screen";
        view_->SetClientSize(smallest);
    } else {
        view_->SetClientSize(p.width, p.height);
    }
    view_->Show();
    wxSizeEvent size(view_->GetSize());
    view_->OnSize(size);

    // The match goes on after the layout: long names come with the quiz, then the scores, the
    // counters and the end of the quiz.
    for (int t = 0; t < p.teams; ++t) model_.SetTeamName(t, LongTeam(t));
    // No size event follows the new names, so this refresh has to fit the fonts again. Fonts
    // chosen for "Team 1" would be too large for 30 characters.
    view_->RefreshNames();
    for (int t = 0; t < p.teams; ++t) {
        // Even teams get the negative score, which is a character wider, and odd teams the
        // positive one, so both signs are measured.
        model_.SetTeamScore(t, t % 2 == 0 ? -888 : 888);
        model_.SetQuizzerCorrect(t, 0, 4);
        model_.SetQuizzerErrors(t, 0, 3);
    }
    // The controller's audit finds the quiz complete.
    gController = &controller_;
    // gController has to be set before the refresh: with question 20 and a quiz found complete,
    // the label reads "Done" in place of a number.
    model_.SetCurrentQuestion(20);
    view_->RefreshAll();
    view_->ShowSeatState(0, 1, true);

    ASSERT_EQ("Done", view_->GetQuestionLabel()->GetLabel());
    ASSERT_EQ("-888", view_->GetTeamScoreLabel(0)->GetLabel());
    EXPECT_EQ(LongTeam(0), view_->GetTeamNameLabel(0)->GetLabelText()) << "the & is shown";
    // Checks both sides of the limit: columns below the team count are shown and the filled ones
    // beyond it are hidden.
    for (int t = 0; t < 5; ++t) EXPECT_EQ(t < p.teams, view_->GetTeamNameLabel(t)->IsShown());
    EXPECT_TRUE(view_->GetSeatButton(0, 4)->IsShown());
    ExpectEveryTextFits();

    std::string picture =
        testenv::SaveScreenshot(view_.get(), "roomlegibility_" + Describe({p, 0}));
    EXPECT_TRUE(testenv::FileExists(picture)) << picture;
}

INSTANTIATE_TEST_SUITE_P(
    TeamsAndSizes, RoomLegibilityTest, testing::ValuesIn([] {
        // Four team counts by three sizes give 12 cases, and two team counts by two small sizes
        // add 4, so 16 in all.
        std::vector<Legibility> cases;
        for (int teams = 2; teams <= 5; ++teams) {
            for (auto [w, h] : {std::pair{600, 400}, std::pair{1024, 768}, std::pair{1280, 1024}}) {
                cases.push_back({teams, w, h});
            }
        }
        // Shortened to the room below the tournament window on a 1024 x 768 screen, and the
        // smallest the window lets itself be made (0 x 0).
        for (int teams : {3, 5}) {
            for (auto [w, h] : {std::pair{600, 358}, std::pair{0, 0}}) {
                cases.push_back({teams, w, h});
            }
        }
        return cases;
    }()),
    Describe);

}  // namespace

#include "views/scoresheetdisplaylist.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/tournamentreplay.h"
#include "dialogs/roomtestsupport.h"
#include "model/genericmodel.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/scopedtimezone.h"
#include "views/scoresheetprintout.h"

namespace {

using testenv::StoredEvent;

constexpr int kGame = 5;
constexpr int kX = ScoreSheetDisplayList::kBlockX;
constexpr int kY = ScoreSheetDisplayList::kBlockY;

// Text metrics that do not depend on a display: half the point size per character, the point
// size and a quarter of it below the base line.
class FixedMeasure : public SheetTextMeasure {
  public:
    SheetTextExtent Measure(const std::string& text, int pointSize) override {
        return {static_cast<int>(text.size()) * pointSize / 2, pointSize, pointSize / 4};
    }
};

// The texts drawn with their top-left corner at (x, y), joined with "|".
std::string TextAt(const ScoreSheetDisplayList& sheet, int x, int y) {
    std::string found;
    for (const SheetItem& item : sheet.Items()) {
        if (item.kind != SheetItem::Kind::kText || item.x != x || item.y != y) continue;
        if (!found.empty()) found += "|";
        found += item.text;
    }
    return found;
}

int PointSizeOf(const ScoreSheetDisplayList& sheet, const std::string& text) {
    for (const SheetItem& item : sheet.Items()) {
        if (item.kind == SheetItem::Kind::kText && item.text == text) return item.pointSize;
    }
    return -1;
}

bool HasLine(const ScoreSheetDisplayList& sheet, int x1, int y1, int x2, int y2) {
    for (const SheetItem& item : sheet.Items()) {
        if (item.kind == SheetItem::Kind::kLine && item.x == x1 && item.y == y1 && item.x2 == x2 &&
            item.y2 == y2) {
            return true;
        }
    }
    return false;
}

// Draws the sheet of the model on a white bitmap of that size and keeps it as
// <build>/screenshots/<name>.png.
std::string RenderPng(GenericModel& model, const ScoreSheetDisplayList::PlaceOf& place, int width,
                      int height, const std::string& name) {
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        ScoreSheetPrintOut::DrawSheet(dc, model, place);
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    const std::string path = std::string(RH_BINARY_DIR) + "/screenshots/" + name + ".png";
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG) ? path : std::string();
}

// The line-up of game 5: "Eagles", "Hawks" and "Owls", quizzers "<team> <seat + 1>".
std::vector<StoredEvent> LineUp() {
    std::vector<StoredEvent> events;
    const char* teams[] = {"Eagles", "Hawks", "Owls"};
    int number = 1;
    events.push_back({1, number++, "Tournament", 0, 0, "RM"});
    for (int team = 0; team < 3; ++team) {
        events.push_back({1, number++, teams[team], team, team, "TN"});
        for (int seat = 0; seat < 5; ++seat) {
            events.push_back({1, number++,
                              std::string(teams[team]) + " " + std::to_string(seat + 1), team, seat,
                              "QN"});
        }
    }
    return events;
}

// A match of both rule sets with every kind of cell: correct answers, errors with bonuses
// right and wrong, quizzer and coach fouls, an overruled challenge, a time-out, initials, an
// overtime answer and a sixth quizzer record for the Owls (seat 5 renamed).
std::vector<StoredEvent> Match() {
    std::vector<StoredEvent> events = LineUp();
    int number = 100;
    auto add = [&](int question, const std::string& name, int team, int seat,
                   const std::string& code) {
        events.push_back({question, number++, name, team, seat, code});
    };
    add(1, "Eagles 1", 0, 0, "TC");
    add(2, "Hawks 2", 1, 1, "TE");
    add(3, "Owls 5", 2, 4, "TC");
    add(2, "Owls 1", 2, 0, "BC");
    add(3, "Eagles 1", 0, 0, "F-");
    add(3, "", 0, 5, "FC");
    add(3, "Eagles 2", 0, 1, "F-");
    add(4, "Owls 2", 2, 1, "TE");
    add(4, "Eagles 3", 0, 2, "BE");
    add(5, "Owls Sub", 2, 4, "QN");
    add(5, "Owls Sub", 2, 4, "TC");
    add(6, "Hawks 1", 1, 0, "C-");
    add(6, "", 2, 5, "TO");
    add(6, "Hawks 3", 1, 2, "TC");
    for (int question = 7; question <= 20; ++question) add(question, "No Jump", 0, 0, "NJ");
    add(21, "Eagles 4", 0, 3, "TC");
    add(22, "AB", 0, 0, "SO");
    add(22, "QM", 97, 0, "SO");
    return events;
}

struct RuleSetCase {
    const char* settings;
    const char* picture;
};

class ScoreSheetDisplayListTest : public testing::TestWithParam<RuleSetCase> {
  protected:
    testenv::ScopedTimeZone zone_{"UTC"};
    testenv::ScopedConfig settings_{GetParam().settings};
    testenv::ScopedDatabase database_;
};

// Every text of the sheet of a match loaded from its score events is the model's value at the
// place the sheet gives it; the picture is kept.
TEST_P(ScoreSheetDisplayListTest, ShowsTheModelsValuesInTheirCells) {
    ASSERT_TRUE(database_.InsertGame(kGame, "Spring Rally", "Senior", "Room 7", "3"));
    ASSERT_TRUE(database_.InsertEvents(kGame, Match()));
    TournamentReplay replay;
    ASSERT_TRUE(replay.Load(kGame));
    GenericModel& model = replay.Model();
    ASSERT_EQ(3, model.GetTeamCount());
    auto place = [&](int team) { return replay.GetOvertimePlace(team); };
    FixedMeasure measure;
    const ScoreSheetDisplayList sheet(model, place, measure);

    // Header: centred title and date, the game on the left, area and round on the right.
    EXPECT_EQ("Score Sheet", TextAt(sheet, (1200 - 11 * 12) / 2, 0));
    EXPECT_EQ("03/14/2009", TextAt(sheet, (1200 - 10 * 6) / 2, 25));
    EXPECT_EQ("Spring Rally", TextAt(sheet, 50, 0));
    EXPECT_EQ("Senior", TextAt(sheet, 50, 21));
    const int right = 1200 - 100 - (static_cast<int>(std::string("Area: Room 7").size()) * 8 + 16);
    EXPECT_EQ("Area: Room 7", TextAt(sheet, right, 0));
    EXPECT_EQ("Round: 3", TextAt(sheet, right, 21));

    int y0 = kY;
    for (int t = 0; t < 3; ++t) {
        const int rows = ScoreSheetDisplayList::RowsOf(model, t);
        const int rowsEnd = y0 + 64 + 19 * rows;
        EXPECT_EQ(model.GetTeamName(t), TextAt(sheet, kX + 4, y0 + 4));
        EXPECT_EQ(std::to_string(place(t)), TextAt(sheet, kX + 1035, y0 + 12));
        EXPECT_EQ(model.GetTeamInitials(t), TextAt(sheet, kX + 944, y0 + 11));
        EXPECT_EQ("Errors: " + std::to_string(model.GetTeamErrors(t)),
                  TextAt(sheet, kX + 554, y0 + 1));
        EXPECT_EQ("Time Outs: " + std::to_string(model.GetTeamTimeOuts(t)),
                  TextAt(sheet, kX + 554, y0 + 17));
        EXPECT_EQ("Over Ruled Challenges: " + std::to_string(model.GetTeamOverruledChallenges(t)),
                  TextAt(sheet, kX + 244, y0 + 17));
        for (int r = 0; r < rows && r < 5; ++r) {
            const int y = y0 + 64 + 19 * r;
            EXPECT_EQ(std::to_string(r + 1), TextAt(sheet, kX + 4, y));
            const std::string name = model.GetQuizzerName(t, r);
            const int fouls = model.GetQuizzerFouls(t, r);
            EXPECT_EQ(fouls > 0 ? name + "      (Fouls: " + std::to_string(fouls) + ")" : name,
                      TextAt(sheet, kX + 23, y));
            for (int q = 1; q <= 21; ++q) {
                std::string cell = model.GetQuizzerCell(t, r, q);
                if (q == 21 && cell == "20") cell = "C";
                if (cell == "/") cell = "";
                EXPECT_EQ(cell, TextAt(sheet, kX + 217 + 31 * q, y)) << t << " " << r << " " << q;
            }
            char points[8];
            std::snprintf(points, sizeof points, "%3d", model.GetQuizzerPoints(t, r));
            EXPECT_EQ(points, TextAt(sheet, kX + 930, y));
            EXPECT_EQ(std::to_string(model.GetQuizzerCorrect(t, r)), TextAt(sheet, kX + 1005, y));
            EXPECT_EQ(std::to_string(model.GetQuizzerErrors(t, r)), TextAt(sheet, kX + 1036, y));
        }
        for (int q = 1; q <= 20; ++q) {
            EXPECT_EQ(model.GetTeamPoints(t, q), TextAt(sheet, kX + 217 + 31 * q, rowsEnd + 6));
            EXPECT_EQ(model.GetTeamRunningScore(t, q),
                      TextAt(sheet, kX + 215 + 31 * q, rowsEnd + 38));
        }
        char score[8];
        std::snprintf(score, sizeof score, "%3d", model.GetTeamScore(t));
        EXPECT_EQ(score, TextAt(sheet, kX + 930, rowsEnd + 35));
        y0 += 19 * rows + 155;
    }

    // The cases the sheet draws differently: a correct overtime answer is "C", a wrong bonus a
    // slash across its cell, fouls beside the names and the coach's foul beside the label.
    EXPECT_EQ("C", TextAt(sheet, kX + 217 + 31 * 21, kY + 64 + 19 * 3));
    EXPECT_TRUE(
        HasLine(sheet, kX + 212 + 31 * 4, kY + 64 + 19 * 3, kX + 243 + 31 * 4, kY + 64 + 19 * 2));
    EXPECT_EQ("Eagles 1      (Fouls: 1)", TextAt(sheet, kX + 23, kY + 64));
    EXPECT_EQ("Bonus/Penalty Points (Fouls: 1)", TextAt(sheet, kX + 4, kY + 64 + 95 + 6));
    EXPECT_EQ("Bonus/Penalty Points", TextAt(sheet, kX + 4, kY + 250 + 64 + 95 + 6));
    EXPECT_EQ("AB", TextAt(sheet, kX + 944, kY + 11));
    EXPECT_EQ(14, PointSizeOf(sheet, "Eagles"));
    EXPECT_EQ(24, PointSizeOf(sheet, "Score Sheet"));

    // The Owls have six quizzer records: six rows, the sixth only numbered.
    const int owls = kY + 2 * 250;
    ASSERT_EQ(6, ScoreSheetDisplayList::RowsOf(model, 2));
    EXPECT_EQ("6", TextAt(sheet, kX + 4, owls + 64 + 19 * 5));
    EXPECT_EQ("", TextAt(sheet, kX + 23, owls + 64 + 19 * 5));
    EXPECT_TRUE(HasLine(sheet, kX, owls + 64 + 19 * 6, kX + 1056, owls + 64 + 19 * 6));
    // 65 + 250 + 250 + 269 stays below the smallest body of 850.
    EXPECT_EQ(950, sheet.PageHeight());

    const std::string png = RenderPng(model, place, 1600, 1200, GetParam().picture);
    EXPECT_FALSE(png.empty());
}

INSTANTIATE_TEST_SUITE_P(RuleSets, ScoreSheetDisplayListTest,
                         testing::Values(RuleSetCase{"MainView=Nazarene\n", "scoresheet-nazarene"},
                                         RuleSetCase{"MainView=Wesleyan\n", "scoresheet-wesleyan"}),
                         [](const testing::TestParamInfo<RuleSetCase>& info) {
                             return std::string(info.param.picture).substr(11);
                         });

// A match without events: five numbered rows per team with the names the model gives for the
// seats, the team rows as the model gives them for a team without a record, place 0, a
// 1200 x 950 page, no division line.
TEST(ScoreSheetDisplayList, EmptyMatchHasFiveRowsPerTeamAndTheSmallestPage) {
    testenv::ScopedConfig settings("[RallyHall]\n");
    roomtest::RoomModel model;
    FixedMeasure measure;
    const ScoreSheetDisplayList sheet(
        model, [](int) { return 0; }, measure);
    EXPECT_EQ(1200, sheet.PageWidth());
    EXPECT_EQ(950, sheet.PageHeight());
    for (int t = 0; t < 3; ++t) {
        const int y0 = kY + 250 * t;
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(std::to_string(r + 1), TextAt(sheet, kX + 4, y0 + 64 + 19 * r));
            EXPECT_EQ(model.GetQuizzerName(t, r), TextAt(sheet, kX + 23, y0 + 64 + 19 * r));
        }
        EXPECT_EQ("", TextAt(sheet, kX + 4, y0 + 64 + 19 * 5));
        for (int q = 0; q <= 20; ++q) {
            EXPECT_EQ(model.GetTeamPoints(t, q), TextAt(sheet, kX + 217 + 31 * q, y0 + 159 + 6));
            EXPECT_EQ(model.GetTeamRunningScore(t, q),
                      TextAt(sheet, kX + 215 + 31 * q, y0 + 159 + 38));
        }
        EXPECT_EQ("0", TextAt(sheet, kX + 1035, y0 + 12));
    }
    EXPECT_EQ("", TextAt(sheet, 50, 21));
}

// A model that notes the highest seat its per-quizzer accessors are asked for.
class SeatWatchModel : public GenericModel {
  public:
    SeatWatchModel() {
        SetTeamCount(2);
        SetSeatsPerTeam(5);
    }
    std::string GetQuizzerName(int team, int seat) override {
        return GenericModel::GetQuizzerName(team, Note(seat));
    }
    int GetQuizzerFouls(int team, int seat) override {
        return GenericModel::GetQuizzerFouls(team, Note(seat));
    }
    std::string GetQuizzerCell(int team, int seat, int question) override {
        return GenericModel::GetQuizzerCell(team, Note(seat), question);
    }
    int GetQuizzerCorrect(int team, int seat) override {
        return GenericModel::GetQuizzerCorrect(team, Note(seat));
    }
    int GetQuizzerErrors(int team, int seat) override {
        return GenericModel::GetQuizzerErrors(team, Note(seat));
    }
    int GetQuizzerPoints(int team, int seat) override {
        return GenericModel::GetQuizzerPoints(team, Note(seat));
    }
    int highestSeat = -1;

  private:
    int Note(int seat) {
        highestSeat = std::max(highestSeat, seat);
        return seat;
    }
};

// A team with seven quizzer records gets seven numbered rows; the two past its five seats ask
// the model for no seat and show only their numbers, and the next block moves down by them.
TEST(ScoreSheetDisplayList, RowsPastTheFifthAskForNoSeat) {
    testenv::ScopedConfig settings("[RallyHall]\n");
    SeatWatchModel model;
    model.SetTeamName(0, "Eagles");
    model.SetTeamName(1, "Hawks");
    for (int n = 1; n <= 7; ++n) {
        ASSERT_NE(nullptr, model.FindQuizzerRecord("Eagles", "Eagles " + std::to_string(n)));
    }
    ASSERT_EQ(7, ScoreSheetDisplayList::RowsOf(model, 0));
    FixedMeasure measure;
    const ScoreSheetDisplayList sheet(
        model, [](int) { return 0; }, measure);

    EXPECT_EQ(4, model.highestSeat);
    for (int r = 5; r < 7; ++r) {
        EXPECT_EQ(std::to_string(r + 1), TextAt(sheet, kX + 4, kY + 64 + 19 * r));
        EXPECT_EQ("", TextAt(sheet, kX + 23, kY + 64 + 19 * r));
        EXPECT_EQ("", TextAt(sheet, kX + 930, kY + 64 + 19 * r));
    }
    EXPECT_EQ("Bonus/Penalty Points", TextAt(sheet, kX + 4, kY + 64 + 19 * 7 + 6));
    EXPECT_EQ("Hawks", TextAt(sheet, kX + 4, kY + 19 * 7 + 155 + 4));
    EXPECT_EQ(950, sheet.PageHeight());
}

// Page heights: at least 850 plus the margins; each row beyond the fifth adds 19.
TEST(ScoreSheetDisplayList, PageHeightFollowsTheRowsOfEveryBlock) {
    testenv::ScopedConfig settings("MainView=Nazarene\n");
    testenv::ScopedDatabase database;
    struct Case {
        int teams;
        int expected;
    } cases[] = {{1, 950}, {2, 950}, {3, 950}, {4, 65 + 4 * 250 + 100}, {5, 65 + 5 * 250 + 100}};
    TournamentReplay replay;
    for (const Case& c : cases) {
        replay.Model().SetTeamCount(c.teams);
        EXPECT_EQ(c.expected, ScoreSheetDisplayList::PageHeight(replay.Model())) << c.teams;
    }
}

}  // namespace

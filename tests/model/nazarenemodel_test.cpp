/*
 * Checks what a match model reads from the database when it is constructed and what it writes when
 * a new quiz starts, with the shared loading behaviour run for both rule sets. A test puts up a
 * settings file and a database, seeds rows and then builds the model, since construction does the
 * first read. A games row is taken up when its key equals the room key in the settings. Results
 * are checked through the model's getters, through queries on the tables and through the message
 * boxes that the recording notifier kept.
 */
#include "model/nazarenemodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "model/modeltestsupport.h"
#include "model/wesleyanmodel.h"
#include "support/database.h"
#include "testlib/scopedtimezone.h"
#include "testlib/testfiles.h"

namespace {

using modeltest::RecordingNotifier;
using modeltest::ScopedDatabase;
using modeltest::ScopedSettings;
using modeltest::StoredEvent;

using testenv::ScopedTimeZone;

using ModelMaker = std::function<std::unique_ptr<GenericModel>()>;

// This machine's room key, and the games it started.
const char kOwnKey[] = "ROOM-OWN";
// The key in this text must stay equal to kOwnKey. If the two differ, games inserted with kOwnKey
// count as another room's and the model starts with game 0.
const char kOwnSettings[] = "MainView=Nazarene\n/Tournament/Key4Server=ROOM-OWN\n";

// Both rule sets load the same way.
class RuleSetModelTest : public testing::TestWithParam<const char*> {
  protected:
    // Builds the model straight from the test parameter and not through CreateModel, so MainView
    // in the settings does not choose the rule set here. Call it after the rows are inserted.
    std::unique_ptr<GenericModel> Make() {
        if (std::string(GetParam()) == "Wesleyan") return std::make_unique<WesleyanModel>();
        return std::make_unique<NazareneModel>();
    }

    // Members are constructed in this order and destroyed in reverse, so all four are ready before
    // a test body builds its model and outlive that local model. The fixed zone keeps the expected
    // timestamps the same on every machine.
    ScopedTimeZone zone_{"EST5EDT"};
    ScopedSettings settings_{kOwnSettings};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
};

TEST_P(RuleSetModelTest, StartsWithTheNewestGameAndItsEvents) {
    // A fresh ScopedDatabase already holds a sample game, so it is removed to leave just the rows
    // inserted below.
    ASSERT_TRUE(database_.Execute("delete from games"));
    // The numbers go in as 3, 7, 5, so "newest" has to mean the highest number and not the last
    // row inserted.
    ASSERT_TRUE(database_.InsertGame(3, "Spring", "Junior", "1", "1", kOwnKey));
    ASSERT_TRUE(database_.InsertGame(7, "Spring", "Senior", "4", "2", kOwnKey));
    ASSERT_TRUE(database_.InsertGame(5, "Spring", "Senior", "3", "1", kOwnKey));
    // The rows are given in reverse order and use two spellings of the time, one with a space and
    // one with dashes, dots and a fraction. Loading has to sort them and understand both.
    ASSERT_TRUE(
        database_.InsertEvents(7, {{2, 0, "Ann", 1, 2, "TC", "2009-03-14 10:24:00"},
                                   {1, 1, "NZ", 0, 0, "QT"},
                                   {1, 0, "Tournament", 0, 0, "RM", "2009-03-14-10.22.33.000000"},
                                   {0, 0, "Eagles", 0, 0, "TN"}}));
    ASSERT_TRUE(database_.InsertEvents(5, {{1, 0, "Other", 0, 0, "RM"}}));

    std::unique_ptr<GenericModel> model = Make();
    EXPECT_EQ(7, model->GetTdrri());
    EXPECT_EQ(7, model->GetHighestTdrri());
    EXPECT_EQ("Spring", model->GetTournament());
    EXPECT_EQ("Senior", model->GetDivision());
    EXPECT_EQ("4", model->GetRoom());
    EXPECT_EQ("2", model->GetRound());
    EXPECT_EQ(3, model->GetTeamCount());
    EXPECT_EQ(5, model->GetSeatsPerTeam());

    // Question 0 is not loaded; the rest in order of question and event number.
    ASSERT_EQ(3, model->GetEventCount());
    EXPECT_EQ("RM", model->GetEvent(0)->getEventCode());
    // Daylight time is already in force on that day, so local time is four hours behind UTC and
    // 10:22:33 is 14:22:33 UTC. The TC event at 10:24:00 is 87 seconds later, which gives
    // 1237040640.
    EXPECT_EQ(1237040553, model->GetEvent(0)->getTimestamp());  // 10:22:33 in New York
    EXPECT_EQ("QT", model->GetEvent(1)->getEventCode());
    EXPECT_EQ("Ann", model->GetEvent(2)->getName());
    EXPECT_EQ(1237040640, model->GetEvent(2)->getTimestamp());
    EXPECT_TRUE(notifier_.shown.empty());
}

// The tournament server keeps every room's games in its tables; its own room window goes on
// with the newest game that it started itself, whatever other rooms sent meanwhile. An empty
// key is every keyless room's, so it identifies none; when the room takes no game while the
// file holds some, the window learns why.
TEST_P(RuleSetModelTest, StartsWithThisRoomsNewestGameOnly) {
    struct Case {
        const char* what;
        const char* key;
        // Index, room key, and room and round names (default: the index and "1").
        struct Game {
            int tdrri;
            const char* key;
            const char* room = nullptr;
            const char* round = "1";
        };
        std::vector<Game> games;
        // Number of the game the model should take, or 0 for none. The loop also derives the
        // expected HasGame, event count and room name from it.
        int loaded;
        // Highest number among the stored games, whoever started them. In the first case game 6 is
        // ROOM-B's, so 4 is loaded while the highest is 6.
        int highest;
        // The notice names the room and round of the highest-numbered game, not of the last one
        // inserted: with games 4 and 2 in that order it shows those of game 4. It is empty when a
        // game was taken or when just the sample game is there.
        const char* notice;
    } cases[] = {
        {"another room's newer game is passed over",
         "ROOM-A",
         {{3, "ROOM-A"}, {4, "ROOM-A"}, {6, "ROOM-B"}},
         4,
         6,
         ""},
        {"an empty key takes no game, not even one keyed '' by another room",
         "",
         {{5, ""}, {8, "ROOM-B"}},
         0,
         8,
         "Not this room's game: 8, 1"},
        {"a key takes no game keyed ''",
         "ROOM-A",
         {{2, "ROOM-B"}, {3, ""}},
         0,
         3,
         "Not this room's game: 3, 1"},
        {"a changed key passes over the old key's games",
         "ROOM-A2",
         {{4, "ROOM-A"}, {5, "ROOM-A"}},
         0,
         5,
         "Not this room's game: 5, 1"},
        {"names that begin with the words room and round are shown as they are",
         "ROOM-A",
         {{4, "ROOM-B", "Room 10", "Round 6"}, {2, "ROOM-C", "Room 3", "Round 1"}},
         0,
         4,
         "Not this room's game: Room 10, Round 6"},
        {"the sample game is nobody's and no notice", "ROOM-A", {}, 0, 1, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own settings and database, so no key or game is left over from the
        // case before.
        ScopedSettings settings(std::string("MainView=Nazarene\n/Tournament/Key4Server=") + c.key +
                                "\n");
        ScopedDatabase database;
        for (const Case::Game& game : c.games) {
            const std::string room = game.room != nullptr ? game.room : std::to_string(game.tdrri);
            ASSERT_TRUE(
                database.InsertGame(game.tdrri, "Spring", "Senior", room, game.round, game.key));
            ASSERT_TRUE(database.InsertEvents(game.tdrri, {{1, 0, "Tournament", 0, 0, "RM"}}));
        }
        std::unique_ptr<GenericModel> model = Make();
        EXPECT_EQ(c.loaded, model->GetTdrri()) << c.what;
        EXPECT_EQ(c.loaded != 0, model->HasGame()) << c.what;
        EXPECT_EQ(c.highest, model->GetHighestTdrri()) << c.what;
        // Each inserted game holds exactly one event, so a count of 1 shows that the taken game's
        // events were read and no other game's were mixed in.
        EXPECT_EQ(c.loaded != 0 ? 1 : 0, model->GetEventCount()) << c.what;
        // The expected room is the game number, which holds because the case that loads a game
        // leaves its room unset. A case that names a room and also loads a game would need a
        // different check.
        EXPECT_EQ(c.loaded != 0 ? std::to_string(c.loaded) : "", model->GetRoom()) << c.what;
        EXPECT_EQ(c.notice, model->GetUntakenGameNotice()) << c.what;
    }
}

// An empty table gives 0, which differs from the -1 that a failed read leaves.
TEST_P(RuleSetModelTest, AnEmptyGamesTableLeavesGameZero) {
    ASSERT_TRUE(database_.Execute("delete from games"));
    std::unique_ptr<GenericModel> model = Make();
    EXPECT_EQ(0, model->GetTdrri());
    EXPECT_EQ(0, model->GetHighestTdrri());
    EXPECT_EQ(0, model->GetEventCount());
}

TEST_P(RuleSetModelTest, LoadGameReadsTheHeaderOfTheCurrentGame) {
    ASSERT_TRUE(database_.InsertGame(4, "Fall", "Open", "9", "3", kOwnKey));
    ASSERT_TRUE(database_.InsertGame(6, "Fall", "Open", "2", "5", kOwnKey));
    std::unique_ptr<GenericModel> model = Make();
    EXPECT_EQ(6, model->GetTdrri());
    // LoadGame takes no argument and reads the game whose number is current, so the number has to
    // be set first. Going back to game 4 changes the header but leaves the highest number at 6.
    model->SetTdrri(4);
    EXPECT_EQ(4, model->LoadGame());
    EXPECT_EQ("9", model->GetRoom());
    EXPECT_EQ("3", model->GetRound());
    EXPECT_EQ(6, model->GetHighestTdrri());
}

TEST_P(RuleSetModelTest, StoredEventsOutsideTheMatchAreNotLoaded) {
    ASSERT_TRUE(database_.InsertGame(8, "Fall", "Open", "1", "1", kOwnKey));
    // The values are question, event number, name, team, seat and code. Refused are Ann at team 5,
    // at seat 7 and at team -1, XY at team 98 and the Owls at seat 9. Unusual values that must
    // pass are team 97 on the SO row, seat 5 on the FC row, seat -1 on the TO row, and 6 on the OP
    // row, where the seat holds the option's value.
    ASSERT_TRUE(database_.InsertEvents(8, {{1, 0, "Tournament", 0, 0, "RM"},
                                           {1, 1, "Ann", 5, 0, "TC"},
                                           {1, 2, "Ann", 1, 7, "TC"},
                                           {1, 3, "Ann", -1, 0, "BE"},
                                           {2, 0, "AB", 97, 0, "SO"},
                                           {2, 1, "Coach", 1, 5, "FC"},
                                           {2, 2, "QuizOut", 0, 6, "OP"},
                                           {2, 3, "", 2, -1, "TO"},
                                           {2, 4, "XY", 98, 0, "TC"},
                                           {3, 0, "Owls", 2, 9, "TN"},
                                           {150, 0, "Far", 0, 0, "TC"}}));
    // The mark must come before the model is built, because the refusals are logged during
    // construction.
    size_t mark = testenv::LogMark();
    std::unique_ptr<GenericModel> model = Make();
    std::vector<std::string> loaded;
    for (int slot = 0; slot < model->GetEventCount(); ++slot) {
        const ScoreEvent* event = model->GetEvent(slot);
        loaded.push_back(std::to_string(event->getQuestion()) + "/" +
                         std::to_string(event->getEventNumber()));
    }
    EXPECT_EQ((std::vector<std::string>{"1/0", "2/0", "2/1", "2/2", "2/3"}), loaded);
    std::string log = testenv::LogSince(mark);
    size_t refused = 0;
    for (size_t at = log.find("Illegal team/seat in stored event"); at != std::string::npos;
         at = log.find("Illegal team/seat in stored event", at + 1)) {
        ++refused;
    }
    // Of the eleven rows five are loaded and five are refused with this message. The row at
    // question 150 is left out too, but its team and seat are in order, so it does not count here.
    EXPECT_EQ(5u, refused);
}

// Make compares these strings. A new rule set needs an entry here and a branch there, because an
// unknown name runs as Nazarene.
INSTANTIATE_TEST_SUITE_P(BothRuleSets, RuleSetModelTest, testing::Values("Nazarene", "Wesleyan"));

// The notifier has to be installed before the model is constructed, since the message box appears
// during construction. The -1 tells a failed read apart from an empty table, which gives 0.
TEST(RuleSetModel, AnUnreadableGamesTableIsShownAndLeavesNoGame) {
    ScopedSettings settings(kOwnSettings);
    ScopedDatabase database;
    RecordingNotifier notifier;
    ASSERT_TRUE(database.Execute("drop table games"));
    NazareneModel model;
    EXPECT_EQ(-1, model.GetTdrri());
    ASSERT_EQ(1u, notifier.shown.size());
    EXPECT_EQ("Lineup: Error while reading database.\nno such table: games", notifier.shown[0]);
}

// A notifier whose box, while it is "showing", has another thread open a database bracket
// without waiting for the lock.
class BracketProbingNotifier : public RecordingNotifier {
  public:
    // The timeout of 0 makes OpenDB give up at once if the lock is held, where waiting would stall
    // the test. The thread is joined before the result is read and the normal timeout restored, so
    // the whole attempt runs without waiting. A bracket that did open is closed again, which keeps
    // the open count balanced for the check at the end of the test.
    int ShowMessage(const std::string& text, const std::string& title, int style) override {
        SetDatabaseLockTimeoutMs(0);
        bool opened = false;
        std::thread other([&] {
            opened = OpenDB(__FILE__, __LINE__);
            if (opened) CloseDB(__FILE__, __LINE__);
        });
        other.join();
        SetDatabaseLockTimeoutMs(kDatabaseLockTimeoutMs);
        otherThreadOpened.push_back(opened);
        return RecordingNotifier::ShowMessage(text, title, style);
    }
    // Holds one entry for each message box, in step with shown; true means that the other thread
    // got its bracket.
    std::vector<bool> otherThreadOpened;
};

TEST(RuleSetModel, AReadFailureIsShownOnlyOnceTheDatabaseIsLetGo) {
    struct Case {
        const char* what;
        const char* drop;
        // Null when the constructor itself is the read that should fail. Otherwise it is the call
        // to make on a model that was built while the tables were still there.
        std::function<void(GenericModel&)> read;
        const char* shown;
    } cases[] = {
        {"the games at start-up", "drop table games", nullptr,
         "Lineup: Error while reading database.\nno such table: games"},
        {"the events at start-up", "drop table quiz", nullptr,
         "Lineup: Error while reading database.\nno such table: quiz"},
        {"one game", "drop table games", [](GenericModel& model) { model.LoadGame(); },
         "Lineup: Error while reading database.\nno such table: games"},
    };
    for (const Case& c : cases) {
        ScopedSettings settings(kOwnSettings);
        ScopedDatabase database;
        // A game of this room's own, so that its events are read at start-up.
        ASSERT_TRUE(database.InsertGame(4, "Spring", "Senior", "1", "1", kOwnKey));
        std::unique_ptr<NazareneModel> model;
        // The order decides which read fails. For a later read the model is built before the table
        // is dropped, for a start-up read after it, and the notifier is installed before the drop
        // so that it catches the box either way.
        if (c.read) model = std::make_unique<NazareneModel>();
        BracketProbingNotifier notifier;
        ASSERT_TRUE(database.Execute(c.drop)) << c.what;
        if (c.read) {
            model->SetTdrri(4);
            c.read(*model);
        } else {
            model = std::make_unique<NazareneModel>();
        }
        ASSERT_EQ(std::vector<std::string>{c.shown}, notifier.shown) << c.what;
        // If the model showed the box while still inside its own bracket, the other thread would
        // be turned away and this entry would be false.
        EXPECT_EQ(std::vector<bool>{true}, notifier.otherThreadOpened) << c.what;
        // A count of 0 shows that the brackets were closed on the failure path as well.
        EXPECT_EQ(0, gDatabaseOpenCount.load()) << c.what;
    }
}

TEST(ModelFactory, TheSettingsNameTheRuleSet) {
    struct Case {
        const char* settings;
        bool wesleyan;
        // Line the file must contain after CreateModel, or null when the text must stay exactly as
        // it was. A known name matches in any letter case and keeps its spelling. A missing entry
        // means Nazarene and is not written. An unknown one, such as foo or a name with a leading
        // space, is replaced by MainView=Nazarene.
        const char* savedLine;
    } cases[] = {
        {"MainView=wesleyan\n", true, "MainView=wesleyan\n"},
        {"MainView=NAZARENE\n", false, "MainView=NAZARENE\n"},
        {"/ClockDelay=30\n", false, nullptr},
        {"MainView=foo\n", false, "MainView=Nazarene\n"},
        {"MainView= Wesleyan\n", false, "MainView=Nazarene\n"},
    };
    ScopedDatabase database;
    for (const Case& c : cases) {
        ScopedSettings settings(c.settings);
        std::unique_ptr<GenericModel> model = GenericModel::CreateModel();
        ASSERT_TRUE(model);
        // Testing both casts also catches a change that makes one model class derive from the
        // other, since both casts would then succeed on the derived one.
        EXPECT_EQ(c.wesleyan, dynamic_cast<WesleyanModel*>(model.get()) != nullptr) << c.settings;
        EXPECT_EQ(!c.wesleyan, dynamic_cast<NazareneModel*>(model.get()) != nullptr) << c.settings;
        std::string text = settings.Text();
        if (c.savedLine == nullptr) {
            EXPECT_EQ(c.settings, text);
        } else {
            EXPECT_NE(std::string::npos, text.find(c.savedLine)) << text;
        }
    }
}

class NewQuizTest : public testing::Test {
  protected:
    // Game 7 becomes both the current game and the highest number, so the first new quiz in these
    // tests is number 8 unless a test adds rows. The model is built last because it reads the
    // table as it is constructed.
    void SetUp() override {
        ASSERT_TRUE(database_.Execute("delete from games"));
        ASSERT_TRUE(database_.InsertGame(7, "Spring", "Senior", "4", "2", kOwnKey));
        model_ = std::make_unique<NazareneModel>();
    }

    // Code and name of each event of the quiz under way, in order.
    std::vector<std::string> Events() {
        std::vector<std::string> events;
        for (int slot = 0; slot < model_->GetEventCount(); ++slot) {
            const ScoreEvent* event = model_->GetEvent(slot);
            // The last part is the quizzer, which for an OP event carries the option's value: a
            // QuizOut of 5 reads "OP QuizOut 5".
            events.push_back(event->getEventCode() + " " + event->getName() + " " +
                             std::to_string(event->getQuizzer()));
        }
        return events;
    }

    ScopedSettings settings_{kOwnSettings};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
    // Held by pointer so that a test can build it again after adding rows, and declared last so
    // that it is destroyed before the notifier, database and settings.
    std::unique_ptr<NazareneModel> model_;
};

TEST_F(NewQuizTest, NewQuizzesTakeTheNextGameIndexes) {
    model_->NewQuiz("Tournament", "Fall", "Open", "2", "1");
    EXPECT_EQ(8, model_->GetTdrri());
    model_->NewQuiz("Practice", "Fall", "Open", "2", "2");
    EXPECT_EQ(9, model_->GetTdrri());
    EXPECT_EQ(9, model_->GetHighestTdrri());
    EXPECT_EQ(std::vector<std::string>{"9"}, database_.Rows("select max(tdrri) from games"));
    EXPECT_EQ((std::vector<std::string>{"8|Fall|Open|2|1", "9|Fall|Open|2|2"}),
              database_.Rows("select tdrri, tournament, division, room, round from games "
                             "where tdrri > 7 order by tdrri"));
    EXPECT_EQ(1, model_->GetCurrentQuestion());
    EXPECT_EQ("Practice", model_->GetRulesMethod());
    // The first argument of NewQuiz comes back as the name of the RM event. The events of quiz 8
    // are no longer in the model; the list starts afresh with the two opening events of quiz 9.
    EXPECT_EQ((std::vector<std::string>{"RM Practice 0", "QT NZ 0"}), Events());
    EXPECT_EQ((std::vector<std::string>{"1|0|RM|Practice", "1|1|QT|NZ"}),
              database_.Rows("select question, eventnum, event, name from quiz where tdrri = 9 "
                             "order by eventnum"));
}

TEST_F(NewQuizTest, OptionsThatDifferFromTheDefaultsAreRecorded) {
    model_->NewQuiz("Tournament", "Fall", "Open", "2", "1");
    model_->SetQuizOut(5);
    model_->SetTeamDeduct(2);
    model_->SetTeamName(0, "Eagles");
    // The options set during the previous quiz carry over and appear as OP events after the two
    // opening ones. The team name does not carry over and is empty again.
    model_->NewQuiz("Tournament", "Fall", "Open", "2", "2");
    EXPECT_EQ(
        (std::vector<std::string>{"RM Tournament 0", "QT NZ 0", "OP QuizOut 5", "OP TeamDeduct 2"}),
        Events());
    EXPECT_EQ(5, model_->GetQuizOut());
    EXPECT_EQ("", model_->GetTeamName(0));
}

// A game whose row cannot be stored is not started: the model stays with the quiz it had, and
// nothing is recorded under a number that no game owns.
TEST_F(NewQuizTest, AGameThatCannotBeStoredIsNotStarted) {
    ASSERT_TRUE(database_.InsertEvents(7, {{1, 0, "Tournament", 0, 0, "RM"}}));
    // The model from SetUp read game 7 before it had an event, so a new one is built to load the
    // row just inserted.
    model_ = std::make_unique<NazareneModel>();
    const std::string before = database_.Rows("select count(*) from quiz").front();
    // Only the games table goes. The quiz table can still be written, so an event stored despite
    // the failure would show up in the row count.
    ASSERT_TRUE(database_.Execute("drop table games"));
    EXPECT_FALSE(model_->NewQuiz("Tournament", "Fall", "Open", "2", "1"));
    EXPECT_EQ(7, model_->GetTdrri());
    EXPECT_EQ("Spring", model_->GetTournament());
    EXPECT_EQ((std::vector<std::string>{"RM Tournament 0"}), Events());
    EXPECT_EQ(before, database_.Rows("select count(*) from quiz").front());
    ASSERT_EQ(1u, notifier_.shown.size());
    EXPECT_EQ(
        "Writing Scoring Event to Disk: Error while writing database.\nno such table: games\n"
        "The new quiz was not started; nothing was recorded.",
        notifier_.shown[0]);
}

// The next game takes a number that neither a games row nor a stored event uses: rows left
// under a number without a games row, and games another writer added after the model loaded,
// are passed.
TEST_F(NewQuizTest, ANewGameTakesANumberNoStoredGameOrEventUses) {
    ASSERT_TRUE(database_.InsertEvents(12, {{1, 0, "Stray", 0, 0, "NJ"}}));
    ASSERT_TRUE(database_.InsertGame(9, "Spring", "Senior", "5", "1", "ROOM-B"));
    ASSERT_TRUE(model_->NewQuiz("Tournament", "Fall", "Open", "2", "1"));
    // Game 9 has a games row and 12 has just an event, so the highest number in use is 12 and the
    // new game gets 13.
    EXPECT_EQ(13, model_->GetTdrri());
    // This row is added after the model last took a number. Counting on from 13 would give 14, so
    // the expected 21 shows that the tables are consulted again for each new quiz.
    ASSERT_TRUE(database_.InsertGame(20, "Spring", "Senior", "5", "2", "ROOM-B"));
    ASSERT_TRUE(model_->NewQuiz("Tournament", "Fall", "Open", "2", "2"));
    EXPECT_EQ(21, model_->GetTdrri());
    EXPECT_EQ((std::vector<std::string>{"13|Fall|2|1", "21|Fall|2|2"}),
              database_.Rows("select tdrri, tournament, room, round from games "
                             "where tournament = 'Fall' order by tdrri"));
    // The opening events must be stored under the same number as the games row, 21, or a later
    // load of that game would not find them.
    EXPECT_EQ((std::vector<std::string>{"1|NZ|QT", "1|Tournament|RM"}),
              database_.Rows("select question, name, event from quiz where tdrri = 21 "
                             "order by name"));
    EXPECT_TRUE(notifier_.shown.empty());
}

}  // namespace

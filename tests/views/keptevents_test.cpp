// What the room's quizmaster is told about score events that the database could not take, in
// the toolkit's real message boxes over the room window: the question at quit while events are
// kept, and the message of the next start that wrote them.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/defs.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "interfaces/seatinterface.h"
#include "model/eventspool.h"
#include "model/nazarenemodel.h"
#include "support/database.h"
#include "testlib/filewritelock.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/sqlitefulldisk.h"
#include "testlib/testfiles.h"
#include "utils/wxusernotifier.h"
#include "views/nazareneview.h"

namespace {

// The room as start-up makes it: the model with its kept file, its controller and its window.
struct Room {
    explicit Room(const std::string& keptFile) {
        model = std::make_unique<NazareneModel>();
        gModel = model.get();
        restored = model->KeepEventsIn(keptFile, 5000);
        controller = std::make_unique<NazareneController>();
        gController = controller.get();
        view = new NazareneView("RallyHall", wxPoint(10, 10), wxSize(900, 600));
        gMainView = view;
        view->Show();
        testenv::LetWindowsPaint();
    }
    // The room ends as a crash would end it: nothing more is written.
    ~Room() {
        gMainView = nullptr;
        delete view;
        gController = nullptr;
        controller.reset();
        gModel = nullptr;
        model.reset();
    }

    std::unique_ptr<NazareneModel> model;
    std::unique_ptr<NazareneController> controller;
    NazareneView* view = nullptr;
    EventSpool::Restored restored;
};

// The room's machine: its settings, its tournament file, its kept file in the data folder and
// the toolkit's message boxes; the globals the room sets are undone afterwards.
class KeptEventsMessages : public testing::Test {
  protected:
    void SetUp() override {
        std::remove(keptFile_.c_str());
        gSeatInterface = new SeatInterface();
        SetUserNotifier(&notifier_);
    }
    void TearDown() override {
        SetUserNotifier(nullptr);
        GenericController::SetProcessExit(nullptr);
        delete gSeatInterface;
        gSeatInterface = nullptr;
    }

    // The game's no-jump events as "<question>|NJ", in question order.
    std::vector<std::string> NoJumps(int game) {
        return database_.Rows(("select question, event from quiz where tdrri = " +
                               std::to_string(game) + " and event = 'NJ' order by question")
                                  .c_str());
    }

    testenv::ScopedConfig settings_{
        "[RallyHall]\nMainView=Nazarene\n/Tournament/Key4Server=ROOM-A\n"};
    testenv::ScopedDatabase database_;
    const std::string keptFile_ = GetDataFolder() + kKeptEventsFileName;
    WxUserNotifier notifier_;
};

TEST_F(KeptEventsMessages, TheQuitQuestionAndTheNextStartsMessage) {
    const std::string& keptFile = keptFile_;
    static int exits = 0;
    GenericController::SetProcessExit([](int) { ++exits; });
    int game = 0;
    // Held by another program until the room has ended.
    std::unique_ptr<testenv::FileWriteLock> file;
    {
        Room room(keptFile);
        ASSERT_TRUE(room.controller->NewQuiz("Tournament", "Spring", "Senior", "North", "1"));
        game = room.model->GetTdrri();
        file = std::make_unique<testenv::FileWriteLock>(database_.Path(), std::chrono::seconds(60));
        ASSERT_TRUE(file->Held());
        testenv::RealMessageBoxes boxes({"", "quit_question_with_kept_events"}, {wxID_OK, wxID_NO});
        room.controller->NoJump();
        room.controller->NoJump();
        ASSERT_EQ(2u, room.model->CountKeptEvents());
        room.controller->Quit(0);
        EXPECT_EQ(0, exits) << "No: back to the quiz";
        ASSERT_EQ(2u, boxes.messages.size());
        EXPECT_EQ(0u, boxes.messages[0].find("The database could not take the score events"));
        EXPECT_EQ("2 score events not in the database yet: it is busy.\nKept in " + keptFile +
                      ", to be written when RallyHall starts again.\n\nExit now?\n(No: go back "
                      "to the quiz; the database takes them as soon as it is free.)",
                  boxes.messages[1]);
        ASSERT_EQ(1u, boxes.saved.size());
        EXPECT_TRUE(testenv::FileExists(boxes.saved[0]));
        // The program is ended here, with the file still held.
    }
    ASSERT_TRUE(testenv::FileExists(keptFile));
    file.reset();

    testenv::RealMessageBoxes boxes({"startup_message_kept_events_written"}, {wxID_OK});
    Room room(keptFile);
    EventSpool::TellRestored(room.restored);
    ASSERT_EQ(1u, boxes.messages.size());
    EXPECT_EQ(
        "2 score events were kept when RallyHall last ended before the database took them.\n"
        "Written to the database now: 2.",
        boxes.messages[0]);
    ASSERT_EQ(1u, boxes.saved.size());
    EXPECT_TRUE(testenv::FileExists(boxes.saved[0]));
    EXPECT_FALSE(testenv::FileExists(keptFile));
    EXPECT_EQ((std::vector<std::string>{"1|NJ", "2|NJ"}), NoJumps(game));
}

// On a full disk (the tournament file and the kept file beside it) the quizmaster's message and
// the quit question give the database's own reason in the real boxes.
TEST_F(KeptEventsMessages, AFullDiskIsToldInTheDatabasesOwnWords) {
    const std::string& keptFile = keptFile_;
    GenericController::SetProcessExit([](int) { ADD_FAILURE() << "the program ended"; });
    KeepDatabaseConnection(true);
    int game = 0;
    {
        Room room(keptFile);
        ASSERT_TRUE(room.controller->NewQuiz("Tournament", "Spring", "Senior", "North", "1"));
        game = room.model->GetTdrri();
        // The kept file on the same full disk (after the start read it: the device never ends).
        ASSERT_EQ(0, ::symlink("/dev/full", keptFile.c_str()));
        testenv::RealMessageBoxes boxes({"full_disk_kept_events", "quit_question_on_a_full_disk"},
                                        {wxID_OK, wxID_NO});
        {
            testenv::SqliteFullDisk full(database_.Path());
            room.controller->NoJump();
            ASSERT_EQ(1u, room.model->CountKeptEvents());
            room.controller->Quit(0);
        }
        ASSERT_EQ(2u, boxes.messages.size());
        EXPECT_EQ(0u, boxes.messages[0].find("The database could not take the score events just "
                                             "now (database or disk is full)."))
            << boxes.messages[0];
        EXPECT_EQ(0u, boxes.messages[1].find(
                          "1 score event not in the database yet: database or disk is full.\nIt "
                          "could not be kept in " +
                          keptFile + " (No space left on device)"))
            << boxes.messages[1];
        ASSERT_EQ(2u, boxes.saved.size());
        for (const std::string& saved : boxes.saved) EXPECT_TRUE(testenv::FileExists(saved));
        ASSERT_TRUE(room.model->WriteKeptEvents(5000));
    }
    KeepDatabaseConnection(false);
    EXPECT_EQ(std::vector<std::string>{"1|NJ"}, NoJumps(game));
}

}  // namespace

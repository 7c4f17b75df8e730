#include "model/eventspool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/nazarenecontroller.h"
#include "interfaces/seatinterface.h"
#include "model/modeltestsupport.h"
#include "model/nazarenemodel.h"
#include "support/database.h"
#include "support/jobtestsupport.h"
#include "testlib/filewritelock.h"
#include "testlib/testenvironment.h"
#include "testlib/timedhold.h"

namespace {

using Clock = std::chrono::steady_clock;
using modeltest::RecordingNotifier;
using modeltest::ScopedDatabase;
using modeltest::ScopedSettings;

// Another thread of the program in a database bracket, as the web server's thread is while it
// stores a room's event: until Release, or until the longest time has passed.
std::unique_ptr<testenv::TimedHold> HoldTheDatabase(std::chrono::milliseconds longest) {
    return std::make_unique<testenv::TimedHold>([] { return OpenDB(__FILE__, __LINE__); },
                                                [] { CloseDB(__FILE__, __LINE__); }, longest);
}

// A Nazarene match on a scratch database: a new quiz with three named teams at question 1.
class SpoolMatchTest : public testing::Test {
  protected:
    void SetUp() override {
        EventSpool::SetRetryPeriodMs(50);
        gModel = model_.get();
        gSeatInterface = new SeatInterface();
        controller_ = std::make_unique<NazareneController>();
        gController = controller_.get();
        ASSERT_TRUE(controller_->NewQuiz("Tournament", "Spring", "Senior", "North", "1"));
        const char* teams[] = {"Eagles", "Hawks", "Owls"};
        for (int t = 0; t < 3; ++t) {
            controller_->SetTeamSeatSet(t, t);
            controller_->RenameTeam(t, t, teams[t]);
            for (int s = 0; s < 4; ++s) {
                controller_->RenameQuizzer(t, s, std::string(teams[t]) + " " + std::to_string(s));
            }
            controller_->SetCaptain(t, 0);
            controller_->SetCoCaptain(t, 1);
        }
        controller_->SetTeamCount(3);
        view_.calls.clear();
    }
    void TearDown() override {
        gController = nullptr;
        controller_.reset();
        delete gSeatInterface;
        gSeatInterface = nullptr;
        gModel = nullptr;
        EventSpool::SetRetryPeriodMs(1000);
    }

    // The quiz in the model as "<question>.<event> <code> <name>", in table order.
    std::vector<std::string> ModelEvents() {
        std::vector<std::string> events;
        for (int slot = 0; slot < model_->GetEventCount(); ++slot) {
            const ScoreEvent* e = model_->GetEvent(slot);
            events.push_back(std::to_string(e->getQuestion()) + "." +
                             std::to_string(e->getEventNumber()) + " " + e->getEventCode() + " " +
                             e->getName());
        }
        return events;
    }
    // The same of the stored rows, in question and event order.
    std::vector<std::string> StoredEvents() {
        const std::string sql =
            "select question || '.' || eventnum || ' ' || event || ' ' || name from quiz "
            "where tdrri = " +
            std::to_string(model_->GetTdrri()) + " order by question, eventnum";
        return database_.Rows(sql.c_str());
    }
    // Plays on for a few questions as the window thread does, timing every call.
    void Play() {
        auto timed = [this](const std::function<void()>& call) {
            const Clock::time_point start = Clock::now();
            call();
            waits_.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        };
        timed([this] { controller_->NoJump(); });
        timed([this] {
            controller_->JudgeTossUp(0, 1, false, true);
            controller_->FinishTossUp();
        });
        timed([this] {
            controller_->JudgeTossUp(1, 2, false, false);
            controller_->FinishTossUp();
        });
        // An accepted challenge rewrites rows of the question before: updates after inserts.
        timed([this] { controller_->AcceptChallenge(1); });
        for (int question = 0; question < 16; ++question) {
            timed([this] { controller_->NoJump(); });
        }
    }

    ScopedSettings settings_{"MainView=Nazarene\n"};
    ScopedDatabase database_;
    RecordingNotifier notifier_;
    std::unique_ptr<NazareneModel> model_ = std::make_unique<NazareneModel>();
    std::unique_ptr<NazareneController> controller_;
    controllertest::ScriptedRoomView view_;
    std::vector<double> waits_;
};

// While another program keeps the file locked for writing, or another thread of this one
// keeps the database lock, for 15 seconds, the quiz goes on: every call of the window thread
// returns long before the lock goes (20 calls that each waited a second would not), the
// quizmaster is told once, and once the file is free every event is stored once, in order.
TEST_F(SpoolMatchTest, ALockedDatabaseNeitherHoldsThePlayNorLosesAnEvent) {
    const std::vector<std::string> setUp = StoredEvents();
    ASSERT_EQ(setUp, ModelEvents());
    for (const char* holder : {"another program", "another thread"}) {
        notifier_.shown.clear();
        waits_.clear();
        std::unique_ptr<testenv::FileWriteLock> file;
        std::unique_ptr<testenv::TimedHold> thread;
        if (std::string(holder) == "another program") {
            file = std::make_unique<testenv::FileWriteLock>(database_.Path(),
                                                            std::chrono::seconds(15));
            ASSERT_TRUE(file->Held());
        } else {
            thread = HoldTheDatabase(std::chrono::seconds(15));
            ASSERT_TRUE(thread->Held());
        }

        Play();
        EXPECT_GT(model_->CountKeptEvents(), 0u) << holder;
        EXPECT_LT(StoredEvents().size(), ModelEvents().size()) << holder;

        bool ranOut = true;
        if (file) {
            file->Release();
            ranOut = file->ReleasedByTime();
        } else {
            thread->Release();
            ranOut = thread->ReleasedByTime();
        }
        EXPECT_FALSE(ranOut) << holder << ": the play waited for the lock to go";
        // No call waited on the database for more than about a second (the window's bounded
        // wait; the margin is for a loaded machine, far below the 10 s of SQLite's busy wait
        // and the 90 s of the lock that a call would otherwise wait).
        const double longest = *std::max_element(waits_.begin(), waits_.end());
        std::printf("%s: %zu calls, the longest took %.2f s\n", holder, waits_.size(), longest);
        EXPECT_LT(longest, 3 * kWindowDatabaseWaitMs / 1000.0) << holder;

        ASSERT_TRUE(jobtest::WaitUntil([this] { return model_->CountKeptEvents() == 0; }, 60000))
            << holder;
        // Once each (a row's question and event number are its key), in order.
        EXPECT_EQ(ModelEvents(), StoredEvents()) << holder;
        ASSERT_EQ(1u, notifier_.shown.size()) << holder;
        EXPECT_EQ(0u, notifier_.shown[0].find("Writing Scoring Event to Disk: The database could "
                                              "not take the score events just now ("))
            << notifier_.shown[0];
    }
    // The challenge's rewrites landed after the rows they rewrite.
    const std::vector<std::string> stored = StoredEvents();
    EXPECT_NE(stored.end(), std::find_if(stored.begin(), stored.end(), [](const std::string& e) {
                  return e.find(" DE ") != std::string::npos;
              }));
}

}  // namespace

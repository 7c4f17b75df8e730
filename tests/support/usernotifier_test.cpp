// Progress of work on another thread, relayed to the thread that shows it.

#include "support/usernotifier.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(RelayedProgress, TheWorkingThreadsProgressIsRecordedForTheMainThread) {
    RelayedProgress relay;
    ProgressSink* seen = nullptr;
    std::thread work([&] {
        RelayedProgress::Scope relayed(relay);
        seen = &CurrentProgressSink();
        ProgressSink& progress = CurrentProgressSink();
        progress.BeginOffice("Loading Schedules", "Loading Schedules", 3900);
        for (int line = 1; line <= 3900; ++line) {
            EXPECT_TRUE(progress.Update(
                line, "Loading Schedules from namesched.src (" + std::to_string(line) + "/3900)"));
        }
    });
    work.join();
    EXPECT_EQ(&relay, seen);
    EXPECT_NE(&relay, &CurrentProgressSink()) << "only on the thread of the scope";

    RelayedProgress::State state = relay.Take();
    EXPECT_EQ(1, state.begins);
    EXPECT_TRUE(state.office);
    EXPECT_FALSE(state.ended);
    EXPECT_EQ("Loading Schedules", state.title);
    EXPECT_EQ(3900, state.maximum);
    EXPECT_EQ(3900, state.value);
    EXPECT_EQ(3900, state.updates);
    EXPECT_EQ("Loading Schedules from namesched.src (3900/3900)", state.message);
}

TEST(RelayedProgress, AnAbortReachesTheWorkUntilItsNextBegin) {
    RelayedProgress relay;
    RelayedProgress::Scope relayed(relay);
    ProgressSink& progress = CurrentProgressSink();
    progress.Begin("Importing", "Importing", 10);
    EXPECT_TRUE(progress.Update(1, "one"));
    relay.Abort();
    EXPECT_FALSE(progress.Update(2, "two"));
    EXPECT_FALSE(progress.Update(3, "three"));
    progress.End();
    RelayedProgress::State state = relay.Take();
    EXPECT_TRUE(state.ended);
    EXPECT_FALSE(state.office);
    EXPECT_EQ(3, state.updates);

    progress.Begin("Importing again", "Importing", 5);
    EXPECT_TRUE(progress.Update(1, "one"));
    state = relay.Take();
    EXPECT_EQ(2, state.begins);
    EXPECT_FALSE(state.ended);
    EXPECT_EQ(1, state.updates);
    EXPECT_EQ("Importing again", state.title);
}

}  // namespace

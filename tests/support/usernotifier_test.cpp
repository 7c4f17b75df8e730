// Progress of work on another thread, relayed to the thread that shows it; messages kept to be
// shown later.

#include "support/usernotifier.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RelayedProgress, TheWorkingThreadsProgressIsRecordedForTheMainThread) {
    RelayedProgress relay;
    ProgressSink* seen = nullptr;
    std::thread work([&] {
        // The scope makes relay the current sink of this thread until the lambda ends; the main
        // thread keeps its own.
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
    // The join above makes it safe to read what the other thread wrote to seen.
    EXPECT_EQ(&relay, seen);
    EXPECT_NE(&relay, &CurrentProgressSink()) << "only on the thread of the scope";

    // The state holds the latest value and message along with a count, so 3900 updates leave one
    // message, that of the last line.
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
    // From here each Update answers false, which tells the work to stop. Refused updates are still
    // counted, so the state shows 3.
    relay.Abort();
    EXPECT_FALSE(progress.Update(2, "two"));
    EXPECT_FALSE(progress.Update(3, "three"));
    progress.End();
    RelayedProgress::State state = relay.Take();
    EXPECT_TRUE(state.ended);
    EXPECT_FALSE(state.office);
    EXPECT_EQ(3, state.updates);

    // A new Begin lifts the abort and clears ended. The updates start over at 1, while begins runs
    // on to 2.
    progress.Begin("Importing again", "Importing", 5);
    EXPECT_TRUE(progress.Update(1, "one"));
    state = relay.Take();
    EXPECT_EQ(2, state.begins);
    EXPECT_FALSE(state.ended);
    EXPECT_EQ(1, state.updates);
    EXPECT_EQ("Importing again", state.title);
}

// Takes the place of the program's notifier for as long as it lives. The destructor unregisters
// it, so no pointer to a destroyed notifier stays behind.
class RecordingNotifier : public UserNotifier {
  public:
    RecordingNotifier() { SetUserNotifier(this); }
    ~RecordingNotifier() override { SetUserNotifier(nullptr); }
    int ShowMessage(const std::string& text, const std::string&, int) override {
        shown.push_back(text);
        return 0;
    }
    std::vector<std::string> shown;
};

// keepMost limits what is stored as notices arrive, showMost what is shown later. With 2 kept,
// "three" is dropped on arrival; with 1 shown, all three are kept and Show forgets the other two.
TEST(KeptNotices, KeepsUpToItsBoundAndShowsTheFirstOnesAskedFor) {
    struct Case {
        size_t keepMost;
        size_t showMost;
        std::vector<std::string> shown;
    } cases[] = {
        {SIZE_MAX, SIZE_MAX, {"one", "two", "three"}},
        {2, SIZE_MAX, {"one", "two"}},
        {SIZE_MAX, 1, {"one"}},
        {0, SIZE_MAX, {}},
    };
    for (const Case& c : cases) {
        RecordingNotifier notifier;
        KeptNotices notices(c.keepMost);
        {
            KeptNotices::Scope keep(notices);
            for (const char* text : {"one", "two", "three"}) {
                // The notifier would have answered 0, so wxOK shows that the call did not reach
                // it. A notice dropped for the bound gets the same answer.
                EXPECT_EQ(wxOK, NotifyUser(text, "Audit", wxOK, wxOK));
            }
        }
        EXPECT_TRUE(notifier.shown.empty()) << "kept, not shown";
        notices.Show(c.showMost);
        EXPECT_EQ(c.shown, notifier.shown) << c.keepMost << " " << c.showMost;
        EXPECT_TRUE(notices.Empty()) << "the rest is forgotten";
        // Emptied so that a second Show that brought anything back would be seen.
        notifier.shown.clear();
        notices.Show();
        EXPECT_TRUE(notifier.shown.empty());
    }
}

}  // namespace

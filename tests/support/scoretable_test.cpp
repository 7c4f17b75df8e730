/*
 * Drives a ScoreTable through loading, inserting, changing, deleting, dumping and lock time-outs,
 * and judges it by the slots returned, the digests its events carry and the log entries it writes.
 * Expected digests are either constants for three fixed events or are worked out afresh from the
 * "Id:" lines. Log tests take a mark, make their calls and then split what was written since into
 * entries. The time of the last legend is shared by all tables, so the fixture sets a fake clock
 * and uses up the legend before each test; otherwise a first dump could write one entry more than
 * expected. The last tests bring in other threads to check the locking.
 */
#include "support/scoretable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testlib/testfiles.h"
#include "weblib/logmask.h"
#include "weblib/misc.h"

namespace {

// The message is everything between this entry's header and the next one, so it can span many
// lines and keeps its own newlines.
struct LogEntry {
    std::string level;
    std::string file;
    std::string message;
};

// The entries of a stretch of the log: "\n[time]  LEVEL file line\n" then the message.
std::vector<LogEntry> Entries(const std::string& log) {
    // The newline in front is part of the header, so it does not count as the end of the previous
    // message. Brackets and newlines are shut out of the time so that a match cannot run on into a
    // later line.
    static const std::regex header("\n\\[[^\\]\n]*\\]  ([A-Z]+) (\\S+) [0-9]+\n");
    std::vector<LogEntry> entries;
    auto it = std::sregex_iterator(log.begin(), log.end(), header);
    for (; it != std::sregex_iterator(); ++it) {
        if (!entries.empty()) {
            std::string& previous = entries.back().message;
            // Each message is first stored up to the end of the log and cut back when the next
            // header turns up. With a log of 100 characters and that header at 60, the previous
            // message loses its last 40, which are the header and all that follows.
            previous.erase(previous.size() - (log.size() - it->position()));
        }
        entries.push_back({(*it)[1], (*it)[2], log.substr(it->position() + it->length())});
    }
    return entries;
}

// Filtering comes after splitting, so an entry from another source file still ends the message
// before it. Such entries then drop out and do not upset the counts the tests expect.
std::vector<LogEntry> EntriesSince(size_t mark, const char* file = "scoretable.cpp") {
    std::vector<LogEntry> all = Entries(testenv::LogSince(mark));
    std::vector<LogEntry> fromFile;
    for (const LogEntry& entry : all) {
        if (entry.file == file) fromFile.push_back(entry);
    }
    return fromFile;
}

const char kDumpHeader[] = "Scoring Event Table Dump:\n";

// Three events of a quiz with fixed time stamps; their lines are the digest's text.
const ScoreEvent kAnn(1, 0, "Ann Lee", 0, 2, "TC", "", "", 1700000000, "");
const ScoreEvent kBob(1, 1, "Bob", 1, 0, "TE", "", "", 1700000005, "");
const ScoreEvent kNoJump(2, 0, "No Jump", 0, 0, "NJ", "", "", 1700000060, "");
const char kLineAnn[] =
    "Id:   0 Qn:  1 En:   0 Nm: Ann Lee Team: 0 Quizzer: 2 Evt: TC P1:  P2:  Ts: 1700000000\n";
const char kLineBob[] =
    "Id:   1 Qn:  1 En:   1 Nm: Bob Team: 1 Quizzer: 0 Evt: TE P1:  P2:  Ts: 1700000005\n";
const char kLineNoJump[] =
    "Id:   2 Qn:  2 En:   0 Nm: No Jump Team: 0 Quizzer: 0 Evt: NJ P1:  P2:  Ts: 1700000060\n";
// MD5 of the lines above as md5sum prints them: the first two, all three, and all three
// with the first event's code turned into "DE".
const char kDigestTwo[] = "4d7cbcbb7a04c796c3091f367ce605d7";
const char kDigestThree[] = "698b927cbbe1e6b32e0a87c440dd6fbe";
const char kDigestThreeFirstDeleted[] = "6730700be9cf37fb946c13e2fd0da657";
const char kDigestEmpty[] = "d41d8cd98f00b204e9800998ecf8427e";

// The fixed time stamp makes the text, and so the digest, depend only on the arguments and the
// slot. Events made this way in two tables can therefore be compared by digest.
ScoreEvent Numbered(int question, int eventNumber, const std::string& name = "X") {
    return ScoreEvent(question, eventNumber, name, 0, 0, "TC", "", "", 100, "");
}

// A missing event gives a text of its own, because an empty string is a valid answer for an event
// that carries no digest.
std::string Md5Of(const ScoreTable& table, int slot) {
    std::optional<ScoreEvent> event = table.getEventCopy(slot);
    return event ? event->getMd5() : "<no event>";
}

// The legend's clock, moved by the tests that space out dumps.
std::atomic<int64_t> gFakeNow{0};
int64_t FakeNow() { return gFakeNow.load(); }

class ScoreTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test starts at the same time and the clock stands still unless the test moves it,
        // so after the dump below no further legend falls due.
        gFakeNow = 5000000000;
        ScoreTable::SetLegendClock(&FakeNow);
        // Spend the legend, so that only the tests about it see it.
        ScoreTable spare;
        spare.dump();
    }
    // The clock is set for the class and not for one table, so it has to be unset here or it would
    // stay in force after this test.
    void TearDown() override { ScoreTable::SetLegendClock(nullptr); }
};

TEST_F(ScoreTableTest, FirstEventGetsSlotZeroAndNoDigest) {
    ScoreTable table;
    EXPECT_EQ(0, table.getCount());
    EXPECT_EQ(0, table.addEvent(3, "Ann", 0, 1, "TC"));
    EXPECT_EQ(1, table.getCount());
    EXPECT_EQ(1, table.countEvents());
    ScoreEvent* event = table.getEvent(0);
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(3, event->getQuestion());
    EXPECT_EQ(0, event->getEventNumber());
    EXPECT_EQ("Ann", event->getName());
    EXPECT_EQ("", event->getMd5());
}

TEST_F(ScoreTableTest, InOrderEventGetsTheDigestOfAllLines) {
    ScoreTable table;
    EXPECT_EQ(kDigestEmpty, table.computeDigest());
    EXPECT_EQ(0, table.insertEvent(kAnn));
    EXPECT_EQ(1, table.insertEvent(kBob));
    EXPECT_EQ(2, table.insertEvent(kNoJump));
    // The first event gets no digest worked out for it and keeps the empty one it came with. From
    // the second on, an event inserted in order carries the digest of the lines up to and
    // including its own.
    EXPECT_EQ("", Md5Of(table, 0));
    EXPECT_EQ(kDigestTwo, Md5Of(table, 1));
    EXPECT_EQ(kDigestThree, Md5Of(table, 2));
    // Stored digests are not part of the text.
    EXPECT_EQ(kDigestThree, table.computeDigest());
    EXPECT_EQ(kDigestThree, MD5Hex(std::string(kLineAnn) + kLineBob + kLineNoJump));
}

TEST_F(ScoreTableTest, AddedEventsGetTheDigestOfTheirOwnLines) {
    ScoreTable table;
    ASSERT_EQ(0, table.addEvent(1, "Ann", 0, 0, "TC"));
    ASSERT_EQ(1, table.addEvent(1, "Ann", 0, 0, "QO"));
    // addEvent stamps the current time, so no constant can serve here. The text is put together
    // from the stored events instead, one "Id:" line for each slot with the slot padded to three
    // places.
    std::string text;
    for (int slot = 0; slot < 2; ++slot) {
        char id[24];
        std::snprintf(id, sizeof id, "Id: %3d ", slot);
        text += id + table.getEventCopy(slot)->toString() + "\n";
    }
    EXPECT_EQ(1, table.getEventCopy(1)->getEventNumber());
    EXPECT_EQ(MD5Hex(text), Md5Of(table, 1));
}

TEST_F(ScoreTableTest, EqualQuestionAndEventNumberKeepArrivalOrder) {
    ScoreTable table;
    ASSERT_EQ(0, table.insertEvent(Numbered(2, 4, "first")));
    // An equal pair counts as in order: it goes behind the first one and gets a digest, 32 hex
    // digits long. The later insert of question 1 pushes all three up one slot, and sort() must
    // then leave equal pairs in the order they arrived.
    EXPECT_EQ(1, table.insertEvent(Numbered(2, 4, "second")));
    EXPECT_EQ(32u, Md5Of(table, 1).size());
    EXPECT_EQ(2, table.insertEvent(Numbered(3, 0, "third")));
    EXPECT_EQ(0, table.insertEvent(Numbered(1, 0, "early")));
    table.sort();
    const char* expected[] = {"early", "first", "second", "third"};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(expected[slot], table.getEventCopy(slot)->getName()) << slot;
    }
}

TEST_F(ScoreTableTest, OutOfOrderEventIsSortedInWithoutDigest) {
    ScoreTable table;
    ASSERT_EQ(0, table.insertEvent(Numbered(1, 0, "one")));
    ASSERT_EQ(1, table.insertEvent(Numbered(3, 0, "three")));
    // Question 2 belongs between 1 and 3, so it takes slot 1 and moves "three" to slot 2. The
    // returned slot is where the event ended up, which need not be the end of the table.
    EXPECT_EQ(1, table.insertEvent(Numbered(2, 0, "two")));
    EXPECT_EQ(3, table.getCount());
    EXPECT_EQ("one", table.getEventCopy(0)->getName());
    EXPECT_EQ("two", table.getEventCopy(1)->getName());
    EXPECT_EQ("", table.getEventCopy(1)->getMd5());
    EXPECT_EQ("three", table.getEventCopy(2)->getName());
    EXPECT_EQ(nullptr, table.getEvent(3));
}

TEST_F(ScoreTableTest, SameEventsInAnotherOrderGiveAnotherDigest) {
    ScoreTable first;
    ScoreTable second;
    first.insertEvent(Numbered(1, 0, "a"));
    first.insertEvent(Numbered(1, 0, "b"));
    // Both events have the same question and event number, so sorting cannot even out the order of
    // arrival. The digest depends on it, and after clear() the same order must bring back the same
    // digest.
    second.insertEvent(Numbered(1, 0, "b"));
    second.insertEvent(Numbered(1, 0, "a"));
    EXPECT_NE(first.computeDigest(), second.computeDigest());
    second.clear();
    second.insertEvent(Numbered(1, 0, "a"));
    second.insertEvent(Numbered(1, 0, "b"));
    EXPECT_EQ(first.computeDigest(), second.computeDigest());
}

TEST_F(ScoreTableTest, EventsInsertedTogetherMatchOneByOne) {
    // The first question number past the allowed range. The load must skip this event and go on
    // with the ones behind it.
    const ScoreEvent kRefused(ScoreTable::kQuestionCount, 0, "Far", 0, 0, "TC", "", "", 1, "");
    struct Case {
        const char* what;
        std::vector<ScoreEvent> before;
        std::vector<ScoreEvent> events;
    } cases[] = {
        {"in order into an empty table", {}, {kAnn, kBob, kNoJump}},
        {"after events already stored", {kAnn}, {kBob, kNoJump}},
        {"equal pairs and an event out of order",
         {},
         {Numbered(3, 0, "a"), Numbered(3, 0, "b"), Numbered(1, 4), Numbered(3, 1),
          Numbered(4, 0)}},
        {"a refused event in between", {}, {kAnn, kRefused, kBob, kNoJump}},
    };
    for (const Case& c : cases) {
        ScoreTable oneByOne;
        ScoreTable together;
        for (const ScoreEvent& event : c.before) {
            oneByOne.insertEvent(event);
            together.insertEvent(event);
        }
        int stored = 0;
        // The comparison is done before the addition, so each accepted event adds 1 and a refused
        // one, which returns -1, adds 0. The total is what insertEvents has to return for the same
        // list.
        for (const ScoreEvent& event : c.events) stored += oneByOne.insertEvent(event) >= 0;
        EXPECT_EQ(stored, together.insertEvents(c.events)) << c.what;
        ASSERT_EQ(oneByOne.getCount(), together.getCount()) << c.what;
        for (int slot = 0; slot < oneByOne.getCount(); ++slot) {
            EXPECT_EQ(oneByOne.getEventCopy(slot)->toString(),
                      together.getEventCopy(slot)->toString())
                << c.what << " slot " << slot;
            EXPECT_EQ(Md5Of(oneByOne, slot), Md5Of(together, slot)) << c.what << " slot " << slot;
        }
        // The copies compared above do not show the question counters. One more event is therefore
        // added to both tables, and the slot it gets and the number of the last event are
        // compared.
        EXPECT_EQ(oneByOne.addEvent(3, "Next", 0, 0, "NJ"),
                  together.addEvent(3, "Next", 0, 0, "NJ"));
        EXPECT_EQ(oneByOne.getEventCopy(oneByOne.getCount() - 1)->getEventNumber(),
                  together.getEventCopy(together.getCount() - 1)->getEventNumber())
            << c.what;
    }
    ScoreTable three;
    three.insertEvents({kAnn, kBob, kNoJump});
    EXPECT_EQ(kDigestThree, Md5Of(three, 2));
    EXPECT_EQ(kDigestTwo, Md5Of(three, 1));
}

TEST_F(ScoreTableTest, DigestFollowsEveryChangeOfTheEvents) {
    // The digest of a table is that of the text of its events as they stand after each step;
    // a second table made to match by other steps tells what it must be.
    struct Step {
        const char* what;
        std::function<void(ScoreTable&)> change;
    } steps[] = {
        {"read only", [](ScoreTable& t) { t.peekEvent(1); }},
        {"changed through getEvent", [](ScoreTable& t) { t.getEvent(1)->setName("Robert"); }},
        {"changed under the lock",
         [](ScoreTable& t) { t.changeEvent(0, [](ScoreEvent& e) { e.setParm(1, "p"); }); }},
        {"an event deleted", [](ScoreTable& t) { t.deleteEvent(1, 0); }},
        {"an event added", [](ScoreTable& t) { t.addEvent(2, "Cy", 1, 2, "TE"); }},
        {"an event out of order", [](ScoreTable& t) { t.insertEvent(Numbered(1, 7)); }},
        {"sorted", [](ScoreTable& t) { t.sort(); }},
        {"emptied", [](ScoreTable& t) { t.clear(); }},
    };
    ScoreTable table;
    table.insertEvents({kAnn, kBob, kNoJump});
    EXPECT_EQ(kDigestThree, table.computeDigest());
    ScoreTable reference;
    // The reference is filled one event at a time and the tested table in one load, so the two
    // also reach the same state by different ways.
    for (const ScoreEvent& event : {kAnn, kBob, kNoJump}) reference.insertEvent(event);
    // The steps build on each other and run on the same two tables, so their order matters. The
    // deletion, for example, meets an event whose parameter was set the step before.
    for (const Step& step : steps) {
        step.change(table);
        step.change(reference);
        std::string text;
        // The text is read from the reference and not from the tested table, so that reading
        // cannot disturb what is being tested. The loop ends at the first slot without an event.
        for (int slot = 0;; ++slot) {
            std::optional<ScoreEvent> event = reference.getEventCopy(slot);
            if (!event) break;
            char id[16];
            std::snprintf(id, sizeof id, "Id: %3d ", slot);
            text += id + event->toString() + "\n";
        }
        EXPECT_EQ(MD5Hex(text), table.computeDigest()) << step.what;
        // Asking twice shows that the answer stays the same when nothing has changed in between,
        // whether the table works it out again or has kept it.
        EXPECT_EQ(MD5Hex(text), table.computeDigest()) << step.what << ", asked again";
    }
    EXPECT_EQ(kDigestEmpty, table.computeDigest());
}

TEST_F(ScoreTableTest, ChangesOfALoadedTableKeepTheDigestsItsEventsWereLoadedWith) {
    // A loaded table works out its events' digests only when something reads them; every
    // change must leave the digests as they were when the events went in.
    struct Step {
        const char* what;
        std::function<void(ScoreTable&)> change;
    } steps[] = {
        {"nothing", [](ScoreTable&) {}},
        {"changed through getEvent", [](ScoreTable& t) { t.getEvent(2)->setName("Robert"); }},
        {"changed under the lock",
         [](ScoreTable& t) { t.changeEvent(1, [](ScoreEvent& e) { e.setParm(1, "p"); }); }},
        {"an event deleted", [](ScoreTable& t) { t.deleteEvent(1, 1); }},
        {"an event added", [](ScoreTable& t) { t.addEvent(2, "Cy", 1, 2, "TE"); }},
        {"an event out of order", [](ScoreTable& t) { t.insertEvent(Numbered(1, 7)); }},
        {"more loaded",
         [](ScoreTable& t) {
             t.insertEvents({Numbered(3, 0), Numbered(3, 1)});
         }},
        {"sorted", [](ScoreTable& t) { t.sort(); }},
    };
    // The extra event of question 0 puts Ann, Bob and No Jump in slots 1 to 3. The changes thus
    // hit events whose text went into the digests of later slots: if those digests were worked out
    // only after "Robert" was set, slot 3 would differ from the reference.
    const std::vector<ScoreEvent> quiz = {Numbered(0, 0, "first"), kAnn, kBob, kNoJump};
    for (const Step& step : steps) {
        // Both tables are made anew for each step, so each change meets a table whose digests
        // nobody has read yet.
        ScoreTable loaded;
        loaded.insertEvents(quiz);
        ScoreTable reference;
        for (const ScoreEvent& event : quiz) reference.insertEvent(event);
        step.change(loaded);
        step.change(reference);
        ASSERT_EQ(reference.getCount(), loaded.getCount()) << step.what;
        // The digests kept in the events are compared slot by slot before the digest of the table
        // as a whole.
        for (int slot = 0; slot < reference.getCount(); ++slot) {
            EXPECT_EQ(Md5Of(reference, slot), Md5Of(loaded, slot)) << step.what << " " << slot;
        }
        EXPECT_EQ(reference.computeDigest(), loaded.computeDigest()) << step.what;
    }
}

TEST_F(ScoreTableTest, TheAuditsDigestCheckGoesByTheNewestEvent) {
    struct Case {
        const char* what;
        std::function<void(ScoreTable&)> make;
        bool matches;
    } cases[] = {
        {"loaded in order",
         [](ScoreTable& t) {
             t.insertEvents({kAnn, kBob, kNoJump});
         },
         true},
        {"loaded in order, digests read",
         [](ScoreTable& t) {
             t.insertEvents({kAnn, kBob, kNoJump});
             t.computeDigest();
         },
         true},
        // The one event keeps the digest it came with, which is not the table's.
        {"a single event", [](ScoreTable& t) { t.insertEvents({kAnn}); }, false},
        // Changed after the digests were taken: the newest digest is an old one.
        {"an event changed",
         [](ScoreTable& t) {
             t.insertEvents({kAnn, kBob, kNoJump});
             t.changeEvent(1, [](ScoreEvent& e) { e.setName("Robert"); });
         },
         false},
        // The newest event by time stands before the last one and carries no digest.
        {"out of order",
         [](ScoreTable& t) {
             t.insertEvents({kAnn, kNoJump});
             // At 1700000100 this event is later than No Jump at 1700000060, yet question 1 sorts
             // it into slot 1. Being out of order it gets no digest, so the newest event has
             // nothing that could match.
             t.insertEvent(ScoreEvent(1, 5, "Late", 0, 0, "TO", "", "", 1700000100, ""));
         },
         false},
        // The deleted event carries the new digest, but a later event still has its old one.
        {"an earlier event deleted",
         [](ScoreTable& t) {
             t.insertEvents({kAnn, kBob, kNoJump});
             t.deleteEvent(1, 0);
         },
         false},
        {"the newest event deleted",
         [](ScoreTable& t) {
             t.insertEvents({kAnn, kBob, kNoJump});
             // Deleting stores the table's new digest in the deleted event. Here that event is
             // also the newest by time, so the two agree.
             t.deleteEvent(2, 0);
         },
         true},
        {"empty", [](ScoreTable&) {}, false},
    };
    for (const Case& c : cases) {
        ScoreTable table;
        c.make(table);
        EXPECT_EQ(c.matches, table.latestDigestIsTables()) << c.what;
    }
}

TEST_F(ScoreTableTest, InsertedEventNumberMovesTheQuestionsCounterOn) {
    ScoreTable table;
    ASSERT_EQ(0, table.insertEvent(Numbered(3, 7)));
    ASSERT_EQ(1, table.addEvent(3, "next", 0, 0, "TC"));
    // Inserting number 7 set the next number of question 3 to 8.
    EXPECT_EQ(8, table.getEventCopy(1)->getEventNumber());
    // A lower number does not move the counter back; other questions are left alone.
    table.insertEvent(Numbered(3, 2));
    // The slot is taken from the return value because number 2 went in front and moved the others
    // up. The counter went from 8 to 9 and was not lowered by that insert.
    int slot = table.addEvent(3, "after", 0, 0, "TC");
    EXPECT_EQ(9, table.getEventCopy(slot)->getEventNumber());
    slot = table.addEvent(4, "other", 0, 0, "TC");
    EXPECT_EQ(0, table.getEventCopy(slot)->getEventNumber());
}

TEST_F(ScoreTableTest, ClearEmptiesTheTableAndItsCounters) {
    ScoreTable table;
    table.addEvent(1, "a", 0, 0, "TC");
    table.addEvent(1, "b", 0, 0, "TE");
    table.clear();
    EXPECT_EQ(0, table.getCount());
    EXPECT_EQ(nullptr, table.getEvent(0));
    EXPECT_EQ(kDigestEmpty, table.computeDigest());
    EXPECT_EQ(0, table.addEvent(1, "c", 0, 0, "TC"));
    // Before the clearing question 1 had used the numbers 0 and 1. Starting at 0 again shows that
    // its counter was reset along with the events.
    EXPECT_EQ(0, table.getEventCopy(0)->getEventNumber());
}

TEST_F(ScoreTableTest, SlotsOutsideTheTableHoldNothing) {
    ScoreTable table;
    table.insertEvent(kAnn);
    // One event is stored, so 1 is the first free slot and -1 lies below the table. The last two
    // lie beyond even a full table, which holds 991 events.
    for (int slot : {-1, 1, 999, 1000}) {
        EXPECT_EQ(nullptr, table.getEvent(slot)) << slot;
        EXPECT_FALSE(table.getEventCopy(slot).has_value()) << slot;
        EXPECT_FALSE(table.changeEvent(slot, [](ScoreEvent&) {})) << slot;
    }
}

struct LimitCase {
    int question;
    int eventNumber;
    bool accepted;
};

TEST_F(ScoreTableTest, QuestionAndEventNumberLimits) {
    // Questions run from 0 to 99 and event numbers from 0 to 1000, with both ends allowed. The
    // rows test each end and the value just outside it.
    const LimitCase cases[] = {
        {0, 0, true},   {99, 0, true},    {1, 1000, true}, {100, 0, false},
        {-1, 0, false}, {1, 1001, false}, {1, -1, false},
    };
    for (const LimitCase& c : cases) {
        ScoreTable table;
        const size_t mark = testenv::LogMark();
        const ScoreEvent event = Numbered(c.question, c.eventNumber);
        const int slot = table.insertEvent(event);
        const std::vector<LogEntry> entries = EntriesSince(mark);
        if (c.accepted) {
            EXPECT_EQ(0, slot) << c.question << " " << c.eventNumber;
            EXPECT_TRUE(entries.empty());
            continue;
        }
        EXPECT_EQ(-1, slot) << c.question << " " << c.eventNumber;
        EXPECT_EQ(0, table.getCount());
        // A refusal writes two entries: the error with the event's text, then a dump of the table.
        // The table is empty here, so the dump is just its header.
        ASSERT_EQ(2u, entries.size()) << testenv::LogSince(mark);
        EXPECT_EQ("ERROR", entries[0].level);
        EXPECT_EQ("Ignoring event to add Illegal\nScoreEvent:" + event.toString(),
                  entries[0].message);
        EXPECT_EQ("INFO", entries[1].level);
        EXPECT_EQ(kDumpHeader, entries[1].message);
        // Only a question within the range can be tried again. For 100 or -1 addEvent would itself
        // return -1, and there would be no event copy to read a number from. For the refused 1001
        // the next number must still be 0.
        if (c.question >= 0 && c.question < 100) {
            // Nothing was counted for the refused event.
            EXPECT_EQ(
                0,
                table.getEventCopy(table.addEvent(c.question, "n", 0, 0, "TC"))->getEventNumber());
        }
    }
}

TEST_F(ScoreTableTest, AddEventRefusesAQuestionOutsideTheCounters) {
    // The values just outside the range and those far outside must be refused alike, since the
    // question picks the counter that numbers the event.
    for (int question : {-1, 100, 100000, -100000}) {
        ScoreTable table;
        table.insertEvent(kAnn);
        const size_t mark = testenv::LogMark();
        EXPECT_EQ(-1, table.addEvent(question, "Zed", 0, 0, "TC")) << question;
        EXPECT_EQ(1, table.getCount());
        const std::vector<LogEntry> entries = EntriesSince(mark);
        ASSERT_EQ(2u, entries.size()) << testenv::LogSince(mark);
        EXPECT_EQ("ERROR", entries[0].level);
        // Position 0 means that the message starts with this text. It is compared only as far as
        // the event number, because addEvent sets the time stamp from the clock. These questions
        // fill the two places, so no padding comes before them.
        EXPECT_EQ(0u, entries[0].message.find("Ignoring event to add Illegal\nScoreEvent:Qn: " +
                                              std::to_string(question) + " En: "))
            << entries[0].message;
        EXPECT_EQ(std::string(kDumpHeader) + kLineAnn, entries[1].message);
    }
}

TEST_F(ScoreTableTest, The992ndEventIsRefused) {
    ScoreTable table;
    for (int i = 0; i < ScoreTable::kMaxEvents; ++i) {
        // Dividing by ten gives pairs in rising order, so each event lands at the end. The last, i
        // = 990, is question 99 number 0, which keeps every question within the limit of 99.
        ASSERT_EQ(i, table.insertEvent(Numbered(i / 10, i % 10))) << i;
    }
    EXPECT_EQ(991, table.getCount());
    const size_t mark = testenv::LogMark();
    // Number 10 of question 99 is allowed and sorts behind the last event, so the full table is
    // the only reason to refuse it.
    EXPECT_EQ(-1, table.insertEvent(Numbered(99, 10)));
    EXPECT_EQ(-1, table.addEvent(99, "late", 0, 0, "TC"));
    EXPECT_EQ(991, table.getCount());
    const std::vector<LogEntry> entries = EntriesSince(mark);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ("ERROR", entries[0].level);
    EXPECT_NE(std::string::npos, entries[0].message.find("Qn: 99 En:  10 ")) << entries[0].message;
}

TEST_F(ScoreTableTest, DeleteEventMarksItAndStoresTheNewDigest) {
    ScoreTable table;
    table.insertEvent(kAnn);
    table.insertEvent(kBob);
    table.insertEvent(kNoJump);
    const size_t mark = testenv::LogMark();
    table.deleteEvent(1, 0);
    EXPECT_EQ("DE", table.getEventCopy(0)->getEventCode());
    // The new digest goes into the deleted event itself, while the last event keeps the one it got
    // when it was inserted.
    EXPECT_EQ(kDigestThreeFirstDeleted, Md5Of(table, 0));
    EXPECT_EQ(kDigestThreeFirstDeleted, table.computeDigest());
    EXPECT_EQ(kDigestThree, Md5Of(table, 2));
    const std::vector<LogEntry> entries = EntriesSince(mark);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("INFO", entries[0].level);
    // The log shows the code the event had before it was turned into "DE".
    EXPECT_EQ("Deleting score event 1 0 TC  ", entries[0].message);

    // No event has this question and number, so nothing may change, as the unchanged digest shows.
    table.deleteEvent(5, 5);
    EXPECT_EQ(kDigestThreeFirstDeleted, table.computeDigest());
}

TEST_F(ScoreTableTest, DumpWritesThirtyLinesPerEntry) {
    // An entry is written as soon as it holds 30 lines, and what remains is written at the end
    // even if nothing does. So 30 events give a full entry and one with only the header, and 61
    // give 30, 30 and 1.
    const std::vector<int> lineCounts[] = {{0}, {30, 0}, {30, 1}, {30, 30, 1}};
    const int eventCounts[] = {0, 30, 31, 61};
    for (int c = 0; c < 4; ++c) {
        ScoreTable table;
        std::vector<std::string> lines;
        for (int i = 0; i < eventCounts[c]; ++i) {
            // The pairs rise with i, so each event lands in slot i and its expected line can be
            // built with i as the id.
            const ScoreEvent event = Numbered(1 + i / 10, i % 10, "N" + std::to_string(i));
            table.insertEvent(event);
            char id[24];
            std::snprintf(id, sizeof id, "Id: %3d ", i);
            lines.push_back(id + event.toString() + "\n");
        }
        const size_t mark = testenv::LogMark();
        table.dump();
        const std::vector<LogEntry> entries = EntriesSince(mark);
        ASSERT_EQ(lineCounts[c].size(), entries.size()) << testenv::LogSince(mark);
        // The count runs on across the entries, so a line left out or repeated where one entry
        // ends and the next begins would be noticed.
        size_t next = 0;
        for (size_t e = 0; e < entries.size(); ++e) {
            std::string expected = kDumpHeader;
            for (int n = 0; n < lineCounts[c][e]; ++n) expected += lines[next++];
            EXPECT_EQ("INFO", entries[e].level);
            EXPECT_EQ(expected, entries[e].message) << eventCounts[c] << " events, entry " << e;
        }
    }
}

TEST_F(ScoreTableTest, DumpLinesAreTheDigestText) {
    ScoreTable table;
    table.insertEvent(kAnn);
    table.insertEvent(kBob);
    table.insertEvent(kNoJump);
    const size_t mark = testenv::LogMark();
    table.dump();
    const std::vector<LogEntry> entries = EntriesSince(mark);
    ASSERT_EQ(1u, entries.size());
    // These are the same constant lines that the digest tests use, which ties the dump to the text
    // the digest covers.
    EXPECT_EQ(std::string(kDumpHeader) + kLineAnn + kLineBob + kLineNoJump, entries[0].message);
}

// Events hold what rooms sent, names and parameters of up to 4 KB each: a dump of the fullest
// table, and the refusal of an event that does not fit, write each event's line cut.
TEST_F(ScoreTableTest, DumpOfTheFullestTableIsBounded) {
    ScoreTable table;
    // Three such texts make about 12000 characters an event, or nearly 12 million for 991 events
    // if they were written uncut.
    const std::string longText(4000, 'x');
    std::vector<ScoreEvent> events;
    for (int i = 0; i < ScoreTable::kMaxEvents; ++i) {
        events.emplace_back(i / 10, i % 10, longText, 0, 0, "TC", longText, longText, 1300000000,
                            "");
    }
    ASSERT_EQ(ScoreTable::kMaxEvents, table.insertEvents(std::move(events)));
    const size_t mark = testenv::LogMark();
    table.dump();
    // Question 100 is out of range, so the event is refused for that reason, and the refusal dumps
    // the whole table a second time.
    EXPECT_EQ(-1, table.insertEvent(ScoreEvent(100, 0, longText, 0, 0, "TC", longText, longText,
                                               1300000000, "")));
    const std::string log = testenv::LogSince(mark);
    // Two dumps (one of them the refusal's), every line of both, and the refusal's line.
    EXPECT_EQ(2 * ScoreTable::kMaxEvents, testenv::CountOf(log, "\nId: "));
    // Each line may take the longest dump line and a few characters more, and 20000 for each dump
    // leaves room for headers and the error entry.
    EXPECT_LT(log.size(), 2u * (ScoreTable::kMaxEvents * (ScoreTable::kMaxDumpLine + 5) + 20000));
    // A run of x one longer than the limit would mean that some text was written without being
    // cut.
    EXPECT_EQ(std::string::npos, log.find(std::string(kMaxLoggedText + 1, 'x')));
}

TEST_F(ScoreTableTest, LegendIsWrittenAtMostEvery900Seconds) {
    // The fixture has just used up the legend, so its time is cleared here to let the first dump
    // write it again.
    ScoreTable::ResetLegendTime();
    ScoreTable first;
    ScoreTable second;
    struct Step {
        ScoreTable* table;
        int64_t secondsLater;
        bool legend;
    };
    // The legend is due only when more than 900 seconds have passed since the last one, whichever
    // table wrote it. At 900 it is not yet due, at 901 it is. From then on the time counts anew:
    // 1000 is 99 seconds later, and 1802 is 901 later.
    const Step steps[] = {
        {&first, 0, true},    {&first, 0, false},    {&second, 600, false}, {&first, 900, false},
        {&second, 901, true}, {&first, 1000, false}, {&first, 1802, true},
    };
    const int64_t start = gFakeNow;
    for (const Step& step : steps) {
        // The times count from the start of the test and not from the step before.
        gFakeNow = start + step.secondsLater;
        const size_t mark = testenv::LogMark();
        step.table->dump();
        const std::vector<LogEntry> entries = EntriesSince(mark);
        ASSERT_EQ(step.legend ? 2u : 1u, entries.size()) << step.secondsLater;
        if (step.legend) {
            EXPECT_EQ("INFO", entries[0].level);
            EXPECT_EQ(kEventCodeLegend, entries[0].message);
        }
        // The legend, when due, is written before the dump, so the dump is the last entry in
        // either case.
        EXPECT_EQ(kDumpHeader, entries.back().message) << step.secondsLater;
    }
}

// Holds the table's lock on another thread until released.
class LockHolder {
  public:
    // Returns only once the other thread has the lock, so calls made after it are sure to find it
    // taken. Slot 0 must hold an event: without one there is nothing to hand to the function that
    // sets the flag, and the wait would not end.
    explicit LockHolder(ScoreTable* table) {
        thread_ = std::thread([this, table] {
            table->changeEvent(0, [this](ScoreEvent&) {
                // Set while the lock is held. The function then stays in its loop, and changeEvent
                // keeps the lock for as long as it does.
                held_ = true;
                while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The flag has to be set before the join, or each thread would wait for the other without end.
    ~LockHolder() {
        release_ = true;
        thread_.join();
    }

  private:
    // Declared before the flags it reads, so it must be started in the constructor's body, when
    // the flags below have been set up.
    std::thread thread_;
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
};

TEST_F(ScoreTableTest, LockTimeOutLogsDeadlockAndReturnsNeutral) {
    ScoreTable table(20);
    table.insertEvent(kAnn);
    table.insertEvent(kBob);
    {
        // The holder lives only in this block. Its end frees the lock, and the checks after the
        // block can then read the table again.
        LockHolder holder(&table);
        const size_t mark = testenv::LogMark();
        // Each call must give up with the value that stands for no result: -1, a null pointer, an
        // empty copy, false or an empty text. An empty text cannot be mistaken for a digest, as
        // even an empty table has one of 32 digits.
        EXPECT_EQ(-1, table.getCount());
        EXPECT_EQ(-1, table.countEvents());
        EXPECT_EQ(-1, table.addEvent(1, "c", 0, 0, "TC"));
        EXPECT_EQ(-1, table.insertEvent(kNoJump));
        EXPECT_EQ(nullptr, table.getEvent(0));
        EXPECT_FALSE(table.getEventCopy(0).has_value());
        EXPECT_FALSE(table.changeEvent(0, [](ScoreEvent& e) { e.setName("changed"); }));
        EXPECT_EQ("", table.computeDigest());
        table.deleteEvent(1, 0);
        table.sort();
        table.clear();
        table.dump();
        const std::vector<LogEntry> entries = EntriesSince(mark);
        // Twelve calls give one entry each. The refused add and insert write only the time-out,
        // without the dump that follows an illegal event.
        ASSERT_EQ(12u, entries.size()) << testenv::LogSince(mark);
        for (const LogEntry& entry : entries) {
            EXPECT_EQ("ERROR", entry.level);
            EXPECT_EQ("StatInfo deadlock", entry.message);
        }
    }
    // The add, insert, change, delete, sort and clear made during the time-out must have left no
    // trace.
    EXPECT_EQ(2, table.getCount());
    EXPECT_EQ(kDigestTwo, table.computeDigest());
    EXPECT_EQ("TC", table.getEventCopy(0)->getEventCode());
    EXPECT_EQ("Ann Lee", table.getEventCopy(0)->getName());
}

TEST_F(ScoreTableTest, ChangeEventWorksUnderTheLockAndMayReenter) {
    ScoreTable table;
    table.insertEvent(kAnn);
    table.insertEvent(kBob);
    std::string digestInside;
    EXPECT_TRUE(table.changeEvent(0, [&](ScoreEvent& event) {
        event.setEventCode("DE");
        // The function runs while the lock is held and calls the table again from the same thread,
        // so the lock must let its owner in a second time. The digest taken here already has to
        // include the code set on the line before.
        digestInside = table.computeDigest();
    }));
    EXPECT_EQ("DE", table.getEventCopy(0)->getEventCode());
    EXPECT_EQ(digestInside, table.computeDigest());
}

// The quiz room adds and clears while the server thread reads copies, digests and dumps.
TEST_F(ScoreTableTest, ReadersOnOtherThreadsSeeWholeEvents) {
    ScoreTable table;
    std::atomic<bool> done{false};
    std::atomic<int> badCopies{0};
    std::thread reader([&] {
        while (!done) {
            const int count = table.getCount();
            // Goes one slot past the count on purpose. The table may also be cleared after the
            // count was read, so an empty copy is no error at any slot.
            for (int slot = 0; slot <= count; ++slot) {
                std::optional<ScoreEvent> event = table.getEventCopy(slot);
                // The writer gives every event a name made from its team, such as "T3" for team 3.
                // A copy taken halfway through a change could pair the name with another team.
                if (event && event->getName() != "T" + std::to_string(event->getTeam())) {
                    ++badCopies;
                }
            }
            // An empty table has a digest of 32 characters too, so another length means that the
            // call failed, for instance because it timed out.
            if (table.computeDigest().size() != 32) ++badCopies;
        }
    });
    std::thread dumper([&] {
        while (!done) {
            // Moving on by 1000 seconds, more than the 900 needed, makes the legend due on each
            // dump, so writing it is tested under load as well.
            gFakeNow += 1000;
            table.dump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 20; ++i) {
            // The team in a slot changes from round to round: slot 0 holds team 0 in round 0 and
            // team 1 in round 1. With the same team each time, mixed-up old and new data would go
            // unnoticed.
            const int team = (round + i) % 5;
            table.addEvent(1 + i / 5, "T" + std::to_string(team), team, 0, "TC");
        }
        // Twenty events are stored, so the slot always exists. Only the code is changed, which
        // keeps the name and the team matching for the reader.
        table.changeEvent(round % 20, [](ScoreEvent& e) { e.setEventCode("DE"); });
        table.clear();
    }
    // Set before the joins, because both loops run until they see it. The count of bad copies is
    // checked after them, when no thread can add to it any more.
    done = true;
    reader.join();
    dumper.join();
    EXPECT_EQ(0, badCopies.load());
    EXPECT_EQ(0, table.getCount());
}

}  // namespace

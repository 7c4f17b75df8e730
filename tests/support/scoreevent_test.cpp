/*
 * Pins down how a ScoreEvent looks as text, how its constructors and setters treat their values,
 * and how event codes are compared and listed. The text form is checked twice, against literal
 * strings and against snprintf, because a single changed byte would change every digest taken over
 * it. The tests build their own events and share no data apart from the log, which is read only
 * from a mark onwards. The legend is tested by size, digest and sample lines, and the number
 * writer by comparison with printf.
 */
#include "support/scoreevent.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "testlib/testfiles.h"
#include "weblib/misc.h"

namespace {

struct TextCase {
    const char* what;
    ScoreEvent event;
    std::string expected;
};

// The text form is what the table's digest covers, so it is compared byte for byte, and for
// every text that the C format can print it must equal what the format prints.
TEST(ScoreEvent, TextFormMatchesTheFormatByteForByte) {
    // The explicit length 7 counts "Ann", the zero byte and "Lee". Without it the string would end
    // at "Ann" and the zero byte case would test nothing.
    const std::string nul("Ann\0Lee", 7);
    // The time stamp is printed from its low 32 bits read as a signed number. 2^31 + 5 is
    // 2147483653, and taking 2^32 from it gives -2147483643, while 2^32 + 7 leaves just 7. The
    // last constructor argument, the digest, must not show up in the text.
    const TextCase cases[] = {
        {"narrow numbers are padded",
         ScoreEvent(7, 12, "Ann Lee", 1, 2, "TC", "", "", 1700000000, ""),
         "Qn:  7 En:  12 Nm: Ann Lee Team: 1 Quizzer: 2 Evt: TC P1:  P2:  Ts: 1700000000"},
        {"wide numbers are never cut", ScoreEvent(123, 1000, "Bo", 4, 5, "FC", "", "", 0, ""),
         "Qn: 123 En: 1000 Nm: Bo Team: 4 Quizzer: 5 Evt: FC P1:  P2:  Ts: 0"},
        {"negative numbers", ScoreEvent(-1, -2, "", -3, -4, "", "", "", -1, ""),
         "Qn: -1 En:  -2 Nm:  Team: -3 Quizzer: -4 Evt:  P1:  P2:  Ts: -1"},
        {"parameters and md5",
         ScoreEvent(1, 0, "Cy", 97, 0, "SO", "left", "right", 5, "0123456789abcdef"),
         "Qn:  1 En:   0 Nm: Cy Team: 97 Quizzer: 0 Evt: SO P1: left P2: right Ts: 5"},
        {"time stamp at 2^31 reads negative",
         ScoreEvent(2, 3, "Di", 0, 1, "TE", "", "", (int64_t{1} << 31) + 5, ""),
         "Qn:  2 En:   3 Nm: Di Team: 0 Quizzer: 1 Evt: TE P1:  P2:  Ts: -2147483643"},
        {"high time stamp bits are dropped",
         ScoreEvent(2, 3, "Di", 0, 1, "TE", "", "", (int64_t{1} << 32) + 7, ""),
         "Qn:  2 En:   3 Nm: Di Team: 0 Quizzer: 1 Evt: TE P1:  P2:  Ts: 7"},
        {"text ends at a zero byte", ScoreEvent(3, 0, nul, 0, 0, "QN", nul, "", 9, ""),
         "Qn:  3 En:   0 Nm: Ann Team: 0 Quizzer: 0 Evt: QN P1: Ann P2:  Ts: 9"},
    };
    for (const TextCase& c : cases) {
        const ScoreEvent& e = c.event;
        EXPECT_EQ(c.expected, e.toString()) << c.what;
        // Room enough for these short cases. Texts longer than this would be cut by snprintf, so
        // the long ones are compared with a built string in a test of their own.
        char buffer[4096];
        // The widths 2 and 3 are minimums, so 123 and 1000 come out whole. The c_str() calls make
        // the format stop at a zero byte, which is the behaviour toString has to match.
        std::snprintf(buffer, sizeof buffer,
                      "Qn: %2d En: %3d Nm: %s Team: %d Quizzer: %d Evt: %s P1: %s P2: %s Ts: %d",
                      e.getQuestion(), e.getEventNumber(), e.getName().c_str(), e.getTeam(),
                      e.getQuizzer(), e.getEventCode().c_str(), e.getParm1().c_str(),
                      e.getParm2().c_str(), static_cast<int>(e.getTimestamp()));
        EXPECT_EQ(std::string(buffer), e.toString()) << c.what;
    }
}

TEST(ScoreEvent, LongTextsArePrintedInFull) {
    // Together the three texts come to 11000 characters, so a fixed buffer of a few thousand bytes
    // inside toString would show up here.
    const std::string name(5000, 'n');
    const std::string parm(3000, 'p');
    ScoreEvent event(1, 2, name, 0, 0, "TN", parm, parm, 4, "");
    EXPECT_EQ("Qn:  1 En:   2 Nm: " + name + " Team: 0 Quizzer: 0 Evt: TN P1: " + parm +
                  " P2: " + parm + " Ts: 4",
              event.toString());
}

TEST(ScoreEvent, NewEventIsMadeNowWithEmptyParametersAndDigest) {
    // The short constructor reads the clock itself, so the exact time stamp is unknown. Reading
    // the clock on both sides gives a range it must fall in, even if a second passes in between.
    const int64_t before = std::time(nullptr);
    ScoreEvent event(4, 6, "Eve", 2, 3, "BC");
    const int64_t after = std::time(nullptr);
    EXPECT_EQ(4, event.getQuestion());
    EXPECT_EQ(6, event.getEventNumber());
    EXPECT_EQ("Eve", event.getName());
    EXPECT_EQ(2, event.getTeam());
    EXPECT_EQ(3, event.getQuizzer());
    EXPECT_EQ("BC", event.getEventCode());
    EXPECT_EQ("", event.getParm1());
    EXPECT_EQ("", event.getParm2());
    EXPECT_EQ("", event.getMd5());
    EXPECT_GE(event.getTimestamp(), before);
    EXPECT_LE(event.getTimestamp(), after);
    const std::string text = event.toString();
    EXPECT_NE(std::string::npos, text.find(" Evt: BC P1:  P2:  Ts: ")) << text;
}

TEST(ScoreEvent, FullConstructorKeepsEveryFieldAndCopiesCarryThem) {
    ScoreEvent original(9, 8, "Fay", 1, 4, "A+", "p1", "p2", 1234567890123, "abc");
    // The copy is taken before the setters run, so the old values below prove that it shares
    // nothing with the original. The time stamp 1234567890123 needs more than 32 bits: the getter
    // must return it whole although the text form cuts it.
    ScoreEvent copy = original;
    original.setName("changed");
    original.setEventCode("DE");
    original.setParm(1, "x");
    original.setMd5("def");
    EXPECT_EQ(9, copy.getQuestion());
    EXPECT_EQ(8, copy.getEventNumber());
    EXPECT_EQ("Fay", copy.getName());
    EXPECT_EQ(1, copy.getTeam());
    EXPECT_EQ(4, copy.getQuizzer());
    EXPECT_EQ("A+", copy.getEventCode());
    EXPECT_EQ("p1", copy.getParm1());
    EXPECT_EQ("p2", copy.getParm2());
    EXPECT_EQ(1234567890123, copy.getTimestamp());
    EXPECT_EQ("abc", copy.getMd5());
    EXPECT_EQ("changed", original.getName());
    EXPECT_EQ("DE", original.getEventCode());
    EXPECT_EQ("x", original.getParm1());
    EXPECT_EQ("def", original.getMd5());
}

TEST(ScoreEvent, SetParmOutsideOneAndTwoLogsAndChangesNothing) {
    ScoreEvent event(1, 0, "Gil", 0, 0, "TC", "a", "b", 0, "");
    event.setParm(2, "second");
    EXPECT_EQ("a", event.getParm1());
    EXPECT_EQ("second", event.getParm2());

    // The mark is set after the valid call, so the searches below see only what the two rejected
    // calls wrote.
    const size_t mark = testenv::LogMark();
    event.setParm(3, "third");
    event.setParm(0, "none");
    EXPECT_EQ("a", event.getParm1());
    EXPECT_EQ("second", event.getParm2());
    const std::string log = testenv::LogSince(mark);
    EXPECT_NE(std::string::npos, log.find("ERROR scoreevent.cpp")) << log;
    EXPECT_NE(std::string::npos, log.find("\nIllegal parm in setParm 3 third")) << log;
    EXPECT_NE(std::string::npos, log.find("\nIllegal parm in setParm 0 none")) << log;
}

TEST(ScoreEvent, CodesCompareWithoutRegardToCase) {
    EXPECT_TRUE(SameEventCode("TC", kEventTossUpCorrect));
    EXPECT_TRUE(SameEventCode("tc", kEventTossUpCorrect));
    EXPECT_TRUE(SameEventCode("c+", kEventChallengeAccepted));
    // The comparison must cover the full length of both texts: one character more or less is a
    // different code. The three-byte string with a zero at the end would pass as equal if it were
    // compared as a C string.
    EXPECT_FALSE(SameEventCode("TCX", kEventTossUpCorrect));
    EXPECT_FALSE(SameEventCode("T", kEventTossUpCorrect));
    EXPECT_FALSE(SameEventCode(std::string("TC\0", 3), kEventTossUpCorrect));
    EXPECT_FALSE(SameEventCode("C-", kEventChallengeAccepted));

    EXPECT_TRUE(IsKnownEventCode("de"));
    EXPECT_TRUE(IsKnownEventCode("f-"));
    EXPECT_FALSE(IsKnownEventCode("ZZ"));
    EXPECT_FALSE(IsKnownEventCode(""));
}

TEST(ScoreEvent, CodeTableHoldsEveryCodeOnce) {
    const std::set<std::string> expected = {
        "TC", "TE", "BC", "BE", "NJ", "QO", "EO", "FO", "F-", "FC", "C+", "C-", "A+", "A-",
        "II", "TO", "SB", "SC", "SS", "TN", "QN", "SO", "RM", "QT", "OP", "AR", "LF", "DE"};
    // The set drops duplicates, so a size equal to the table's count proves that no code stands
    // there twice. Comparing the sets then shows that none is missing or extra; a new code has to
    // be added to the list above too.
    std::set<std::string> codes;
    for (int i = 0; i < kEventCodeCount; ++i) codes.insert(kEventCodes[i].code);
    EXPECT_EQ(static_cast<size_t>(kEventCodeCount), codes.size());
    EXPECT_EQ(expected, codes);
}

// The legend is compared through its MD5 (taken with md5sum over the eleven lines) and
// checked at the places where it is easiest to get wrong.
TEST(ScoreEvent, LegendIsElevenExactLines) {
    const std::string legend = kEventCodeLegend;
    EXPECT_EQ(565u, legend.size());
    EXPECT_EQ("cc9572b24843900a3eb40e409e6a3e79", MD5Hex(legend));
    std::vector<std::string> lines;
    // Each line must end in a newline, the last one included, or the assertion stops the test.
    // Moving to one past the newline lets the loop end exactly at the end of the text, without an
    // empty twelfth line.
    for (size_t start = 0; start < legend.size();) {
        const size_t end = legend.find('\n', start);
        ASSERT_NE(std::string::npos, end);
        lines.push_back(legend.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(11u, lines.size());
    EXPECT_EQ("Event Key: (Qn - Question #, En - Event number, ", lines[0]);
    EXPECT_EQ("Appeal Accepted\t    = A+\t\tAppeal Overruled    = A-", lines[3]);
    EXPECT_EQ("Quiz Out            = QO\t\tError Out           = E0", lines[4]);
    EXPECT_EQ("Foul Out            = F0\t\tRules/Method        = RM", lines[6]);
    EXPECT_EQ("Arrived             = AR        Left                = LF", lines[9]);
    EXPECT_EQ("Deleted Event       = DE        Time out            = TO", lines[10]);
}

}  // namespace

namespace {

TEST(ScoreEventText, NumbersAreWrittenAsPrintfWritesThem) {
    // INT_MIN has no positive counterpart in an int, so code that simply negates the value before
    // writing its digits would fail on it.
    const int values[] = {0, 7, -7, 42, -42, 999, 1000, -1000, 123456789, INT_MAX, INT_MIN};
    // Widths 2 and 3 are those of the event's text form and 0 asks for no padding. INT_MIN takes
    // 11 characters, so at width 12 even the longest value is padded.
    for (int width : {0, 2, 3, 12}) {
        for (int value : values) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "%*d", width, value);
            // Starting from a text that is not empty shows that the number is appended and that
            // what stood there is kept.
            std::string text = "x";
            AppendDecimal(text, value, width);
            EXPECT_EQ(std::string("x") + expected, text) << value << " in " << width;
        }
    }
}

}  // namespace

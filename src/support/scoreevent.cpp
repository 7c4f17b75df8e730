/*
 * Holds one scoring event of a quiz and prints it as the fixed line of text over which its digest
 * is taken. toString appends label after label, with AppendDecimal for the numbers and AppendText
 * for the names, codes and parameters, so a changed label, width or space changes the digest. The
 * digest itself is only stored here, not computed. The table of event codes serves
 * IsKnownEventCode and, like the legend, gives readable names.
 */
#include "support/scoreevent.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "weblib/logger.h"

namespace {

void AppendNumber(std::string& out, int value, int width) { AppendDecimal(out, value, width); }

// A C format's "%s" stops at the first zero byte; names and parameters come from remote
// rooms, and the digest must match what every other copy of the program prints.
void AppendText(std::string& out, const std::string& text) { out += text.c_str(); }

}  // namespace

// Writes the digits into a buffer from the last to the first, then appends them in reverse,
// padding on the left with spaces up to width as printf does. 7 with width 3 gives two spaces and
// 7; -45 with width 2 gives -45 uncut.
void AppendDecimal(std::string& out, int value, int width) {
    // The digest's text is made of these numbers for every event of every quiz read: printf
    // costs more than the rest of the text together.
    char digits[16];
    int count = 0;
    // Widened before the sign is changed, as the lowest int has no positive int counterpart. Its
    // ten digits and sign fill 11 of the 16 places.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    // The body runs once even for 0, which gives the digit 0 rather than nothing.
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0) digits[count++] = '-';
    if (width > count) out.append(static_cast<size_t>(width - count), ' ');
    while (count > 0) out += digits[--count];
}

// Stamps the event with the current time and leaves both parameters and the digest empty.
ScoreEvent::ScoreEvent(int question, int eventNumber, const std::string& name, int team,
                       int quizzer, const std::string& eventCode)
    : ScoreEvent(question, eventNumber, name, team, quizzer, eventCode, "", "",
                 static_cast<int64_t>(std::time(nullptr)), "") {}

ScoreEvent::ScoreEvent(int question, int eventNumber, std::string name, int team, int quizzer,
                       std::string eventCode, std::string parm1, std::string parm2,
                       int64_t timestamp, std::string md5)
    : question_(question),
      eventNumber_(eventNumber),
      name_(std::move(name)),
      team_(team),
      quizzer_(quizzer),
      eventCode_(std::move(eventCode)),
      parm1_(std::move(parm1)),
      parm2_(std::move(parm2)),
      timestamp_(timestamp),
      md5_(std::move(md5)) {}

void ScoreEvent::setParm(int n, const std::string& text) {
    if (n == 1) {
        parm1_ = text;
    } else if (n == 2) {
        parm2_ = text;
    } else {
        LogError("Illegal parm in setParm %d %s", n, text.c_str());
    }
}

std::string ScoreEvent::toString() const {
    std::string out;
    out.reserve(96 + name_.size() + eventCode_.size() + parm1_.size() + parm2_.size());
    out += "Qn: ";
    AppendNumber(out, question_, 2);
    out += " En: ";
    AppendNumber(out, eventNumber_, 3);
    out += " Nm: ";
    AppendText(out, name_);
    out += " Team: ";
    AppendNumber(out, team_, 0);
    out += " Quizzer: ";
    AppendNumber(out, quizzer_, 0);
    out += " Evt: ";
    AppendText(out, eventCode_);
    out += " P1: ";
    AppendText(out, parm1_);
    out += " P2: ";
    AppendText(out, parm2_);
    // A timestamp just past 2147483647 comes out negative: 2147483648 prints as -2147483648.
    out += " Ts: ";
    // Only the low 32 bits are printed, read as signed: older copies kept a 32-bit time.
    AppendNumber(out, static_cast<int32_t>(static_cast<uint32_t>(timestamp_)), 0);
    return out;
}

// A row with a null text is a known code without a readable name, so the text must be tested
// before it is printed.
const EventCodeInfo kEventCodes[] = {
    {kEventTossUpCorrect, "Toss up Correct"},
    {kEventTossUpError, "Toss up Error"},
    {kEventBonusCorrect, "Bonus Correct"},
    {kEventBonusError, "Bonus Error"},
    {kEventNoJump, nullptr},
    {kEventQuizOut, "Quiz Out"},
    {kEventErrorOut, "Error Out"},
    {kEventFoulOut, "Foul Out"},
    {kEventFoul, nullptr},
    {kEventCoachFoul, nullptr},
    {kEventChallengeAccepted, "Challenge Accepted"},
    {kEventChallengeOverruled, "Challenge Overruled"},
    {kEventAppealAccepted, "Appeal Accepted"},
    {kEventAppealOverruled, "Appeal Overruled"},
    {kEventIncorrectInformation, nullptr},
    {kEventTimeOut, "Time out"},
    {kEventSubstitution, nullptr},
    {kEventSetCaptain, "Set Captain"},
    {kEventSetCoCaptain, "Set Co-Captian"},
    {kEventTeamName, nullptr},
    {kEventQuizzerName, nullptr},
    {kEventSignOff, nullptr},
    {kEventRulesMethod, "Rules/Method"},
    {kEventQuizType, nullptr},
    {kEventOption, nullptr},
    {kEventArrived, "Arrived"},
    {kEventLeft, "Left"},
    {kEventDeleted, "Deleted Event"},
};
const int kEventCodeCount = static_cast<int>(sizeof kEventCodes / sizeof kEventCodes[0]);

bool IsKnownEventCode(const std::string& code) {
    for (int i = 0; i < kEventCodeCount; ++i) {
        if (SameEventCode(code, kEventCodes[i].code)) return true;
    }
    return false;
}

// Written by hand apart from the table: it names the same 18 events that have a text there, and a
// code added to the table doesn't appear here by itself.
const char kEventCodeLegend[] =
    "Event Key: (Qn - Question #, En - Event number, \n"
    "           (Evt - see below, ts - timestamp.\n"
    "Challenge Accepted  = C+\t\tChallenge Overruled = C-\n"
    "Appeal Accepted\t    = A+\t\tAppeal Overruled    = A-\n"
    "Quiz Out            = QO\t\tError Out           = E0\n"
    "Toss up Correct     = TC\t\tToss up Error       = TE\n"
    "Foul Out            = F0\t\tRules/Method        = RM\n"
    "Bonus Correct       = BC\t\tBonus Error         = BE\n"
    "Set Captain         = SC\t\tSet Co-Captian      = SS\n"
    "Arrived             = AR        Left                = LF\n"
    "Deleted Event       = DE        Time out            = TO\n";

#pragma once

// One scoring action of one quiz, and the two-letter codes that name the actions.
//
// A ScoreEvent is a plain value: copying it copies every field. The score of a quiz is never
// stored; it is recomputed by replaying the quiz's events. Its fields are the columns of the
// table quiz and the query keys of the score-event request, in the order of the full
// constructor.
//
// Thread safety: none of its own. An event stored in a ScoreTable is guarded by that table's
// lock; other threads read copies (ScoreTable::getEventCopy).

#include <cstdint>
#include <string>

// Appends value as printf's "%*d" would (right-aligned in width characters, '-' before a
// negative value).
void AppendDecimal(std::string& out, int value, int width);

class ScoreEvent {
  public:
    // A new event made now: parm1, parm2 and md5 empty, timestamp the current time.
    ScoreEvent(int question, int eventNumber, const std::string& name, int team, int quizzer,
               const std::string& eventCode);
    // An event with every field given (read back from the database or sent by a room).
    ScoreEvent(int question, int eventNumber, std::string name, int team, int quizzer,
               std::string eventCode, std::string parm1, std::string parm2, int64_t timestamp,
               std::string md5);

    int getQuestion() const { return question_; }
    int getEventNumber() const { return eventNumber_; }
    std::string getName() const { return name_; }
    int getTeam() const { return team_; }
    int getQuizzer() const { return quizzer_; }
    std::string getEventCode() const { return eventCode_; }
    std::string getParm1() const { return parm1_; }
    std::string getParm2() const { return parm2_; }
    int64_t getTimestamp() const { return timestamp_; }
    std::string getMd5() const { return md5_; }

    void setName(const std::string& name) { name_ = name; }
    void setEventCode(const std::string& eventCode) { eventCode_ = eventCode; }
    // n = 1 replaces parm1, n = 2 parm2; any other n changes nothing and logs an ERROR.
    void setParm(int n, const std::string& text);
    void setMd5(const std::string& md5) { md5_ = md5; }

    // "Qn: %2d En: %3d Nm: %s Team: %d Quizzer: %d Evt: %s P1: %s P2: %s Ts: %d", with the
    // low 32 bits of the time stamp read as signed, no line end. The score table's digest is
    // computed over this text, so it is the same byte for byte on every machine. Texts of any
    // length are printed in full; each ends at its first zero byte, as the C format would.
    std::string toString() const;

  private:
    int question_;
    int eventNumber_;
    std::string name_;
    int team_;
    int quizzer_;
    std::string eventCode_;
    std::string parm1_;
    std::string parm2_;
    int64_t timestamp_;
    std::string md5_;
};

// The event codes, written exactly as spelled here. Readers compare codes without regard to
// letter case (SameEventCode). What each does to the score belongs to the rule sets.
inline constexpr char kEventTossUpCorrect[] = "TC";
inline constexpr char kEventTossUpError[] = "TE";
inline constexpr char kEventBonusCorrect[] = "BC";
inline constexpr char kEventBonusError[] = "BE";
// name "No Jump", team 0, quizzer 0.
inline constexpr char kEventNoJump[] = "NJ";
inline constexpr char kEventQuizOut[] = "QO";
inline constexpr char kEventErrorOut[] = "EO";
inline constexpr char kEventFoulOut[] = "FO";
// A foul charged to a quizzer (quizzer 0..4).
inline constexpr char kEventFoul[] = "F-";
// A foul charged to the team's coach (quizzer 5 or more).
inline constexpr char kEventCoachFoul[] = "FC";
inline constexpr char kEventChallengeAccepted[] = "C+";
inline constexpr char kEventChallengeOverruled[] = "C-";
inline constexpr char kEventAppealAccepted[] = "A+";
inline constexpr char kEventAppealOverruled[] = "A-";
// Incorrect information: a deduction for the team, made at the previous question.
inline constexpr char kEventIncorrectInformation[] = "II";
inline constexpr char kEventTimeOut[] = "TO";
inline constexpr char kEventSubstitution[] = "SB";
inline constexpr char kEventSetCaptain[] = "SC";
inline constexpr char kEventSetCoCaptain[] = "SS";
// name = the team's name, team = its index, quizzer = its seat set.
inline constexpr char kEventTeamName[] = "TN";
// name = the quizzer's name for (team, quizzer).
inline constexpr char kEventQuizzerName[] = "QN";
// name = initials; team = a team's index or one of the officials' codes below.
inline constexpr char kEventSignOff[] = "SO";
// name = "Tournament" or "Practice".
inline constexpr char kEventRulesMethod[] = "RM";
// name "NZ"; written together with the first rules-method event.
inline constexpr char kEventQuizType[] = "QT";
// name = the option, quizzer = its value.
inline constexpr char kEventOption[] = "OP";
inline constexpr char kEventArrived[] = "AR";
inline constexpr char kEventLeft[] = "LF";
// A withdrawn event; the rescoring skips it.
inline constexpr char kEventDeleted[] = "DE";

// The team field of a sign-off event by an official.
inline constexpr int kSignOffQuizMaster = 97;
inline constexpr int kSignOffContentJudge = 98;
inline constexpr int kSignOffScoreKeeper = 99;

// One row of the code table; legendName is null for a code the legend does not name.
struct EventCodeInfo {
    const char* code;
    const char* legendName;
};
// Every code the system writes or reads.
extern const EventCodeInfo kEventCodes[];
extern const int kEventCodeCount;

// True when code is expected, compared without regard to the case of ASCII letters. Inline:
// the replay asks it a score of times for every event of every quiz it reads.
inline bool SameEventCode(const std::string& code, const char* expected) {
    const size_t length = std::char_traits<char>::length(expected);
    if (code.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = code[i];
        char e = expected[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (e >= 'A' && e <= 'Z') e = static_cast<char>(e - 'A' + 'a');
        if (c != e) return false;
    }
    return true;
}
// True when code is one of the table's, compared without regard to letter case.
bool IsKnownEventCode(const std::string& code);

// The event-code legend that the score table's dump writes to the log: eleven lines, each
// ending in a line break. It spells "E0" and "F0" with a zero, unlike the codes.
extern const char kEventCodeLegend[];

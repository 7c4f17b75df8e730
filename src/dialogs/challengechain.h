#pragma once

// The challenge, appeal and foul entries without a window: which dialog of the chain follows
// which, their titles, and the score events each ruling records through the match model and
// the controller.
//
// The chain: choose (0) leads to challenge (1), appeal (2) or foul (3); a team picked in
// challenge leads to the challenge ruling (5) for that team, in appeal to the appeal ruling
// (4). Foul, appeal ruling and challenge ruling record and close.
//
// An appeal or incorrect-information event is the team's speaker's. A team without a speaker
// (captain and co-captain both out) gets a team-level event instead: no name, quizzer
// kTeamSeat, as a foul charged to the team.
//
// Main thread; gModel and gController must exist.

#include <string>
#include <vector>

class ChallengeChain {
  public:
    enum Mode {
        kChoose = 0,
        kChallenge = 1,
        kAppeal = 2,
        kFoul = 3,
        kAppealRuling = 4,
        kChallengeRuling = 5,
    };
    // The quizzer index of a coach's and of the team's own foul (seats per team, and one
    // more).
    static constexpr int kCoachSeat = 5;
    static constexpr int kTeamSeat = 6;

    // The title of the dialog of that mode when the chain opens it.
    static std::string TitleOf(int mode);
    // The ruling that follows a team picked in mode 1 or 2; -1 for the other modes.
    static int RulingAfter(int mode);

    // The quizzer an appeal or incorrect information of the team is charged to: the speaker's
    // seat, or kTeamSeat when the team has none.
    static int SpeakerOrTeam(int team);
    // The name the dialog shows for the team's speaker; "" when it has none.
    static std::string SpeakerName(int team);

    // Apply in the foul dialog: "F-" for a quizzer (0..4), "FC" for the coach or the team (5,
    // 6), at the current question; the quiz is replayed and a foul-out noted when the
    // quizzer's fouls reach the limit.
    static void RecordFoul(int team, int quizzerIndex);
    // "A+" for the team at the current question (OK of an appeal).
    static void RecordAppeal(int team);
    // The appeal ruling: accepted deletes every event from the previous question on, then
    // records "A+" at that question; overruled records "A-" there and deletes nothing.
    static void AppealAccepted(int team);
    static void AppealOverruled(int team);
    // The challenge ruling: first an "II" at the previous question for every team in
    // incorrectInformation, then the controller accepts or overrules the team's challenge.
    static void ChallengeAccepted(int team, const std::vector<int>& incorrectInformation);
    static void ChallengeOverruled(int team, const std::vector<int>& incorrectInformation);
};

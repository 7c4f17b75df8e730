#include "controller/scorereplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controller/controllertestsupport.h"
#include "controller/nazarenecontroller.h"
#include "controller/wesleyancontroller.h"
#include "interfaces/seatinterface.h"
#include "model/modeltestsupport.h"
#include "model/nazarenemodel.h"
#include "model/wesleyanmodel.h"

namespace {

// A room under one rule set as start-up makes it: the model, which loads the room's newest
// quiz from the database, and the controller, which replays it.
struct Room {
    explicit Room(bool nazarene) {
        if (nazarene) {
            model = std::make_unique<NazareneModel>();
            gModel = model.get();
            controller = std::make_unique<NazareneController>();
        } else {
            model = std::make_unique<WesleyanModel>();
            gModel = model.get();
            controller = std::make_unique<WesleyanController>();
        }
        gController = controller.get();
    }
    // Ends as a kill ends the program: nothing more is written.
    ~Room() {
        gController = nullptr;
        controller.reset();
        gModel = nullptr;
        model.reset();
    }
    // One toss-up as the window runs it: the ruling, then the end of the question.
    void Rule(int team, int seat, bool correct) {
        controller->JudgeTossUp(team, seat, false, correct);
        controller->FinishTossUp();
    }

    std::unique_ptr<GenericModel> model;
    std::unique_ptr<GenericController> controller;
};

struct OvertimeRestart {
    const char* rules;
    bool correct;  // the last ruling before the restart: TC or TE at question 21
};

// A quiz tied after question 20 gets its first overtime ruling, and the program is killed and
// started again: the replay of the stored events puts the room on the question live play had
// moved to, so the next ruling is stored under that question, not beside the one answered.
TEST(ScoreReplay, ARestartInOvertimeGoesOnWithTheNextQuestion) {
    const OvertimeRestart cases[] = {
        {"Nazarene", true},
        {"Nazarene", false},
        {"Wesleyan", true},
        {"Wesleyan", false},
    };
    for (const OvertimeRestart& c : cases) {
        const std::string what = std::string(c.rules) + (c.correct ? " TC" : " TE");
        SCOPED_TRACE(what);
        modeltest::ScopedSettings settings("[RallyHall]\nMainView=" + std::string(c.rules) +
                                           "\n/Tournament/Key4Server=ROOM-A\n");
        modeltest::ScopedDatabase database;
        gSeatInterface = new SeatInterface();
        controllertest::ScriptedRoomView view;
        const bool nazarene = std::string(c.rules) == "Nazarene";
        int game = 0;
        int liveQuestion = 0;
        std::vector<int64_t> liveOvertime;
        {
            Room room(nazarene);
            ASSERT_TRUE(room.controller->NewQuiz("Tournament", "Spring", "Senior", "North", "1"));
            game = room.model->GetTdrri();
            const char* teams[] = {"Eagles", "Hawks", "Owls"};
            for (int t = 0; t < 3; ++t) {
                room.controller->SetTeamSeatSet(t, t);
                room.controller->RenameTeam(t, t, teams[t]);
                for (int s = 0; s < 4; ++s) {
                    room.controller->RenameQuizzer(
                        t, s, teams[t] + std::string(" ") + std::to_string(s + 1));
                }
            }
            room.controller->SetTeamCount(3);
            room.Rule(0, 0, true);
            room.Rule(1, 0, true);
            while (room.model->GetCurrentQuestion() <= 20) room.controller->NoJump();
            ASSERT_EQ(21, room.model->GetCurrentQuestion());
            room.Rule(1, 1, c.correct);
            liveQuestion = room.model->GetCurrentQuestion();
            for (int team = 0; team < 3; ++team) {
                liveOvertime.push_back(room.model->GetTeamOvertimeValue(team));
            }
        }
        EXPECT_EQ(22, liveQuestion);

        Room room(nazarene);
        ASSERT_EQ(game, room.model->GetTdrri());
        EXPECT_EQ(liveQuestion, room.model->GetCurrentQuestion());
        for (int team = 0; team < 3; ++team) {
            EXPECT_EQ(liveOvertime[team], room.model->GetTeamOvertimeValue(team)) << team;
        }
        room.Rule(2, 0, true);
        // Nazarene: question 22's answer adds 1020 - 22, on top of the one scaling of 21.
        for (int team = 0; team < 3; ++team) {
            EXPECT_EQ(liveOvertime[team] + (nazarene && team == 2 ? 998 : 0),
                      room.model->GetTeamOvertimeValue(team))
                << team;
        }
        EXPECT_EQ((std::vector<std::string>{std::string("21|0|") + (c.correct ? "TC" : "TE") + "|1",
                                            "22|0|TC|2"}),
                  database.Rows(("select question, eventnum, event, team from quiz where tdrri = " +
                                 std::to_string(game) +
                                 " and question > 20 and event in ('TC', 'TE') order by question, "
                                 "eventnum")
                                    .c_str()));
        delete gSeatInterface;
        gSeatInterface = nullptr;
    }
}

}  // namespace

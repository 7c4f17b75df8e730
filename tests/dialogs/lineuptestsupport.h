#pragma once

// Shared pieces of the line-up tests: a Nazarene match on a scratch database with its
// controller, a parent window, and the stored rows of a game.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/lineupform.h"
#include "interfaces/seatinterface.h"
#include "model/nazarenemodel.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"

namespace lineuptest {

// A form with "Eagles" in column 1: Ann (captain) and Bo (co-captain).
inline LineupForm EaglesForm() {
    LineupForm form;
    form.team[1] = "Eagles";
    form.quizzer[1][0] = "Ann";
    form.quizzer[1][1] = "Bo";
    form.captain[1][0] = true;
    form.coCaptain[1][1] = true;
    return form;
}

// The Nazarene model, made gModel with a plain seat interface for its lifetime. It loads the
// newest stored quiz, as the program's model does.
class LineupModel : public NazareneModel {
  public:
    LineupModel() {
        gModel = this;
        gSeatInterface = new SeatInterface();
    }
    ~LineupModel() override {
        delete gSeatInterface;
        gSeatInterface = nullptr;
        gModel = nullptr;
    }
};

// A match on a scratch database (which holds the sample game 1), its controller and a parent
// window.
class LineupFixture : public testing::Test {
  protected:
    void SetUp() override {
        gController = &controller_;
        parent_ = new wxFrame(nullptr, wxID_ANY, "room");
    }
    void TearDown() override {
        parent_->Destroy();
        gController = nullptr;
    }

    // "<code> <team> <quizzer> <name>" of the game's stored rows from question `from` on,
    // in question and event order.
    std::vector<std::string> StoredRows(int tdrri, int from = 0) const {
        std::vector<std::string> rows;
        const std::string sql =
            "select event || ' ' || team || ' ' || quizzer || ' ' || name from quiz where tdrri=" +
            std::to_string(tdrri) + " and question>=" + std::to_string(from) +
            " order by question, eventnum";
        return database_.Rows(sql.c_str());
    }
    // "<question>.<eventnum>" of the game's stored rows that share a number with another.
    std::vector<std::string> DoubledNumbers(int tdrri) const {
        const std::string sql =
            "select question || '.' || eventnum from quiz where tdrri=" + std::to_string(tdrri) +
            " group by question, eventnum having count(*) > 1";
        return database_.Rows(sql.c_str());
    }

    testenv::ScopedConfig settings_{"[RallyHall]\n"};
    testenv::ScopedDatabase database_;
    LineupModel model_;
    NazareneController controller_;
    wxFrame* parent_ = nullptr;
};

}  // namespace lineuptest

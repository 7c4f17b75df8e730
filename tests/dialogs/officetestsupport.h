#pragma once

// Shared pieces of the tests of the tournament office's dialogs: a tournament (settings file,
// scratch database and tournament model, which makes gModel) with a parent window, and the
// property rows of the database in the order they were first written.

#include <wx/app.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "controller/tournamentfixture.h"
#include "support/statinfo.h"

namespace officetest {

class OfficeTest : public testing::Test {
  protected:
    OfficeTest() {
        tournament_.MakeModel();
        parent_ = new wxFrame(nullptr, wxID_ANY, "office", wxPoint(20, 20), wxSize(300, 200));
    }
    ~OfficeTest() override { parent_->Destroy(); }

    // "name|value" of every property row, in the order the rows were inserted.
    std::vector<std::string> PropertyRows() {
        return tournament_.Database().Rows(
            "select propsname, propsval from propitems order by rowid");
    }
    // Registers statistics (the registry is emptied again by the tournament).
    static void AddStatistics(const std::vector<std::string>& names) {
        for (const std::string& name : names) StatInfo::Add(new StatInfo(name));
    }

    tournamenttest::Tournament tournament_;
    wxFrame* parent_ = nullptr;
};

}  // namespace officetest

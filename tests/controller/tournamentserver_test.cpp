// The start of the server as the program wires it, on tournament files of every kind: what the
// director is told, and what becomes of the file.

#include "controller/tournamentserver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controller/tournamentfixture.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "support/sqlconnection.h"
#include "support/sqlstatement.h"
#include "testlib/httptexts.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/testfiles.h"
#include "weblib/programglobals.h"

namespace {

// The file with a game of 2000 events, one of whose late pages is then overwritten: SQLite
// reads the file as malformed, while the sample game and the tables' first pages read well.
void Damage(const std::string& path) {
    {
        // The inner block closes the connection before the file's bytes are read and overwritten;
        // the damage must not be mixed with pages SQLite still has to write.
        SqlConnection db(path);
        // One transaction for all the inserts, so that the 2000 rows are committed once and not
        // one by one.
        ASSERT_TRUE(SqlStatement(db, "begin").Run());
        for (int question = 1; question <= 2000; ++question) {
            SqlStatement insert(db,
                                "insert into quiz values (50, ?, 0, 'Ann', 0, 0, 'TC', '', '', "
                                "'2009-03-14-10.22.33.000000', '')");
            insert.Bind(1, question);
            ASSERT_TRUE(insert.Run());
        }
        ASSERT_TRUE(SqlStatement(db, "commit").Run());
    }
    constexpr size_t kPage = 4096;
    std::string bytes = testenv::ReadFile(path);
    // Makes sure the file has grown enough for the fourth page from the end to lie far behind the
    // tables' first pages. A failed check leaves only this function, not the test that called it.
    ASSERT_GE(bytes.size(), 40 * kPage);
    // Overwrites 100 bytes at the start of that page. The length stays the same, so the file is
    // found damaged by its content and not by its size.
    bytes.replace(bytes.size() - 4 * kPage, 100, std::string(100, '\xff'));
    testenv::WriteFile(path, bytes);
}

class TournamentServerStartTest : public testing::Test {
  protected:
    void SetUp() override { servlettest::ResetRoomAndGameRegistries(); }
    void TearDown() override {
        // Each test turns the network flag off for its server, so it is set again here before the
        // registries are emptied.
        gNetworkOff = true;
        servlettest::ResetRoomAndGameRegistries();
    }

    testenv::ScopedConfig settings_{std::string("/Tournament/SharedKey=") +
                                    servlettest::kTestSharedKey + "\n"};
    testenv::ScopedDatabase database_;
    tournamenttest::RecordingOfficeView view_;
    tournamenttest::RecordingBoxes boxes_;
};

TEST_F(TournamentServerStartTest, TheDirectorIsToldOfAFileNotTakenAsItWasAndWhereItIsKept) {
    const std::string path = database_.Path();
    const struct Case {
        const char* name;
        std::function<void()> make;
        const char* told;  // what the box says after the file's name; "" for no box
    } cases[] = {
        {"whole", [] {}, ""},
        {"missing", [&] { std::remove(path.c_str()); }, ""},
        {"damaged", [&] { Damage(path); },
         " cannot be used as it is: it is damaged:\n*** in database main ***\nPage "},
        {"no database", [&] { testenv::WriteFile(path, std::string(5000, 'x')); },
         " cannot be used as it is: it is damaged:\nfile is not a database\n"},
    };
    // The order of the cases matters: the server leaves a working file behind each time, and
    // Damage needs one with a quiz table to insert into. The file it damages is the one created
    // after "missing".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A kept copy from the case before would upset the checks for it, and SQLite would take
        // leftover -wal and -shm files as belonging to the new file.
        for (const char* suffix : {".0", "-wal", "-shm"}) std::remove((path + suffix).c_str());
        boxes_.shown.clear();
        c.make();
        // Read after the file is prepared and before the server starts, as the kept copy must
        // equal it byte for byte.
        const std::string before = testenv::FileExists(path) ? testenv::ReadFile(path) : "";
        {
            servlettest::TestServer server(path);
            gNetworkOff = false;
            if (*c.told == '\0') {
                EXPECT_TRUE(boxes_.shown.empty());
                EXPECT_FALSE(testenv::FileExists(path + ".0"));
            } else {
                ASSERT_EQ(1u, boxes_.shown.size());
                const std::string& told = boxes_.shown[0];
                // Position 0 makes this a check of the beginning. The text for "damaged" breaks
                // off after "Page " because the details that follow depend on the file.
                EXPECT_EQ(0u,
                          told.find("Tournament Database: The tournament file " + path + c.told))
                    << told;
                const std::string end = "\nIt is kept as " + path +
                                        ".0, and RallyHall starts with a blank tournament file "
                                        "in its place.";
                // The last occurrence must start exactly one length of the ending before the end,
                // so nothing may follow it.
                EXPECT_EQ(told.size() - end.size(), told.rfind(end)) << told;
                EXPECT_EQ(before, testenv::ReadFile(path + ".0"));
            }
            // The rooms' events are stored in the file in use.
            servlettest::EventFields event;
            const std::string reply = servlettest::Get(servlettest::EventPath(event));
            EXPECT_EQ(0u, reply.find("HTTP/1.1 200 OK")) << reply;
        }
        // Checked after the block, when the server is gone and no longer uses the file.
        EXPECT_EQ("ok", testenv::IntegrityOf(path));
        // Only the event just sent may be there. The sample game 1 is left out, and none of the
        // 2000 events of the damaged file may have come over.
        EXPECT_EQ(std::vector<std::string>{"1"},
                  testenv::RowsOf(path, "select question from quiz where tdrri <> 1"));
        servlettest::ResetRoomAndGameRegistries();
        SetDatabasePath(path);
    }
}

}  // namespace

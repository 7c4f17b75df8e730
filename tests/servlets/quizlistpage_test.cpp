// The quiz list at "/quizzes" on the tournament server as the program wires it (the kept
// connection): the page is kept between requests, and every way the games change shows on the
// next request: a room's new game, a game the office deletes, a row another connection writes
// to the file, another database file.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controller/tournamentcontroller.h"
#include "servlets/scoreeventclient.h"
#include "servlets/servletfixture.h"
#include "servlets/servlettestserver.h"
#include "support/database.h"
#include "testlib/httptexts.h"
#include "testlib/scopeddatabase.h"

namespace {

using testenv::BodyOf;

class QuizListPageTest : public servlettest::ServletTest {
  protected:
    static std::string Page() { return BodyOf(servlettest::Get("/quizzes")); }
    static bool Lists(const std::string& page, int tdrri, const std::string& tournament) {
        return page.find("<tr><td>" + std::to_string(tdrri) + "</td><td>" + tournament + "</td>") !=
               std::string::npos;
    }
};

TEST_F(QuizListPageTest, EveryChangeOfTheGamesShowsOnTheNextRequest) {
    const std::string empty = Page();
    EXPECT_EQ(std::string::npos, empty.find("<tr>")) << empty;
    EXPECT_EQ(empty, Page());

    // A room's first event makes its game.
    ASSERT_TRUE(IsOk(servlettest::Get(servlettest::EventPath(servlettest::EventFields()))));
    const std::string one = Page();
    EXPECT_TRUE(Lists(one, 2, "Spring")) << one;
    EXPECT_EQ(one, Page());
    // A further event of the same game changes no row of the list.
    servlettest::EventFields second;
    second.qn = "2";
    ASSERT_TRUE(IsOk(servlettest::Get(servlettest::EventPath(second))));
    EXPECT_EQ(one, Page());

    // Another connection on the file (a tool of the director's) adds a game.
    ASSERT_TRUE(database_.InsertGame(7, "Fall", "Junior", "Room 9", "4", "k"));
    const std::string two = Page();
    EXPECT_TRUE(Lists(two, 2, "Spring")) << two;
    EXPECT_TRUE(Lists(two, 7, "Fall")) << two;

    // The office deletes the room's game.
    server_->Server().Controller().DeleteQuiz("Spring", "Senior", "Room 7", "1");
    const std::string deleted = Page();
    EXPECT_FALSE(Lists(deleted, 2, "Spring")) << deleted;
    EXPECT_TRUE(Lists(deleted, 7, "Fall")) << deleted;

    // Another database file, and back.
    auto other = std::make_unique<testenv::ScopedDatabase>();
    ASSERT_TRUE(other->InsertGame(3, "Winter", "Open", "Room 1", "1", "k"));
    const std::string winter = Page();
    EXPECT_TRUE(Lists(winter, 3, "Winter")) << winter;
    EXPECT_FALSE(Lists(winter, 7, "Fall")) << winter;
    other.reset();
    SetDatabasePath(database_.Path());
    EXPECT_EQ(deleted, Page());
}

}  // namespace

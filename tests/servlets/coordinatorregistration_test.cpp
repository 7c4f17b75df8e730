/*
 * Checks that making the tournament controller puts a servlet of the expected class at each
 * coordinator path, and that making a second one keeps the instance at "/bldgcoord".
 */
#include <gtest/gtest.h>

#include "controller/tournamentfixture.h"
#include "servlets/bldgcoordinatorservlet.h"
#include "servlets/chatservlet.h"
#include "servlets/loginservlet.h"
#include "servlets/registrationservlet.h"
#include "weblib/http.h"

namespace {

TEST(CoordinatorPagesRegistration, ControllerRegistersEachPathOnce) {
    tournamenttest::Tournament tournament;
    tournament.MakeController();
    // The cast gives null for a null pointer and for a servlet of another class, so one check
    // covers both.
    EXPECT_NE(nullptr, dynamic_cast<LoginServlet*>(FindServlet("/login")));
    EXPECT_NE(nullptr, dynamic_cast<RegistrationServlet*>(FindServlet("/registration")));
    EXPECT_NE(nullptr, dynamic_cast<ChatServlet*>(FindServlet("/chat_handler")));
    auto* coord = dynamic_cast<BldgCoordinatorServlet*>(FindServlet("/bldgcoord"));
    auto* handler = dynamic_cast<BldgCoordinatorServlet*>(FindServlet("/bldg_handler"));
    // Fatal, because a null here would still differ from a good handler and pass the comparison
    // below.
    ASSERT_NE(nullptr, coord);
    ASSERT_NE(nullptr, handler);
    EXPECT_NE(coord, handler);  // two instances, as the table has them

    // A second controller finds them in place.
    tournament.MakeController();
    // Compares addresses, so being of the same class is not enough.
    EXPECT_EQ(coord, FindServlet("/bldgcoord"));
}

}  // namespace

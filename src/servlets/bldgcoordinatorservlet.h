#pragma once

// The building coordinators' pages: "/bldgcoord" (the list of buildings, or one building's
// page with its room table and chat) and "/bldg_handler" (the room table of one building or of
// all, which that page's script fetches). Both need a logged-in coordinator
// (coordinatorsession.h): "/bldgcoord" sends the browser to "/login" and back, "/bldg_handler"
// answers "<center>Please login</center>".
//
// The pages come from "templates/bldgcoord.html" under the web root with the tags "<!ERRMSG>",
// "<!BLDGNAMES>", "<!BLDGCOORDROOM>" and "<!CHATAREA>"; tags a page does not fill stay. Every
// name that comes from the registries or the request is HTML-escaped; a room's link is made
// only from a dotted IPv4 host address, other rooms show their name without a link. The link
// goes to the port this server was reached on (the rooms run the program on the same port),
// written only when it is not 80. A building's page carries, after the chat area's fields, the
// hidden field "token" (id "chat_token") with the session's chat token that the page's script
// sends its messages with (chatservlet.h).
//
// Room table: every room slot of the matching buildings (registry order) with the room
// machines that reported as that room (without regard to case): a machine silent for more than
// 3600 seconds is left out; one silent for more than 300 seconds, below question 21 and without
// a status shows "Quiz stalled?? Late??". A room no machine ever reported as gets a row of
// "?? ". Times are the server's local time; "now" is the job clock (support/jobtiming.h).
//
// Threads: the HTTP server thread; the registries lock themselves.

#include <functional>
#include <string>

#include "weblib/http.h"

class HttpSession;

class BldgCoordinatorServlet : public HttpServlet {
  public:
    // The program's servlet, on the tournament's web root.
    BldgCoordinatorServlet();
    explicit BldgCoordinatorServlet(std::function<std::string()> webRoot);

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;

    // The room table of building (or "All", any case) as "/bldg_handler" answers it, its room
    // links to port (none written for 80, or for 0 when the port is not known).
    static std::string RoomTable(const std::string& building, int port);

  private:
    void BuildingList(HttpServletResponse& response);
    void CoordinatorPage(const std::string& building, HttpSession& session,
                         HttpServletResponse& response);

    std::function<std::string()> webRoot_;
};

// Whether the text is a dotted IPv4 address (four decimal numbers 0..255).
bool IsDottedIpv4(const std::string& text);

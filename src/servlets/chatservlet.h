#pragma once

// "/chat_handler": the chat between the building coordinators' pages and the quiz rooms' help
// dialogs. One chat text for the whole process, empty at start, never stored.
//
// A request with "msg" appends "<br/><writer> (<hour>:<minute>): <message>" — writer the
// logged-in coordinator's name from the request's session (none is made) or else the "room"
// parameter; hour on the 12-hour clock as the server's local time gives it (0..12), minute two
// digits; "now" is the job clock (support/jobtiming.h). Writer and message are HTML-escaped,
// the message cut to kMaxChatMessage bytes (never inside a UTF-8 sequence) and the writer to
// kMaxChatWriter. Then the help mail goes out through the sink given to the constructor
// (writer, room, message, unescaped). Once the text passes kMaxChatText bytes its oldest
// entries are dropped. Every request is answered with the whole chat text and a line end.
// Neither a login nor the network switch applies.
//
// Reading is a GET (or a POST) without "msg". A message that comes with a logged-in
// coordinator's session is written and mailed in her name only when a page of this server sent
// it: its browser says so (pageorigin.h: the page's "Origin", or "Sec-Fetch-Site" of
// "same-origin", as from the page's script), or it is a POST that no other site sent carrying
// the session's chat token (coordinatorsession.h) as "token". Any other (a link or form of
// another site that her browser followed with her cookie) is refused with status 403 and a
// WARNING, nothing written or mailed. A message without such a session is a room's: the rooms'
// help dialogs send theirs as GET "?room=<room>&msg=<message>".
//
// Threads: the HTTP server thread; the text has its own lock so that a test may read it.

#include <cstddef>
#include <functional>
#include <string>

#include "weblib/http.h"

class ChatServlet : public HttpServlet {
  public:
    static constexpr size_t kMaxChatMessage = 500;
    static constexpr size_t kMaxChatWriter = 64;
    static constexpr size_t kMaxChatText = 9000;

    using HelpMailSink = std::function<void(const std::string& sender, const std::string& room,
                                            const std::string& message)>;
    // The program's servlet: mail goes through gTournamentController's SendHelpRequestMail
    // (none while there is no controller).
    ChatServlet();
    explicit ChatServlet(HelpMailSink mail);

    void doPost(HttpServletRequest& request, HttpServletResponse& response) override;
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override;

    // The whole chat text.
    static std::string GetChatText();
    // Empties the chat text (tests).
    static void ClearChatText();

  private:
    HelpMailSink mail_;
};

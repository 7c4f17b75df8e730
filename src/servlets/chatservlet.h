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

// The text cut to at most limit bytes, never in the middle of a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t limit);

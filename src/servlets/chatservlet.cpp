#include "servlets/chatservlet.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "controller/tournamentcontroller.h"
#include "servlets/coordinatorsession.h"
#include "support/jobtiming.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/pageframe.h"

namespace {

constexpr char kEntryStart[] = "<br/>";

std::mutex gChatLock;
std::string gChatText;  // guarded by gChatLock

// "<br/>writer (h:mm): message" at the given time.
std::string ChatEntry(const std::string& writer, const std::string& message, int64_t when) {
    time_t seconds = static_cast<time_t>(when);
    struct tm local = {};
    localtime_r(&seconds, &local);
    int hour = local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour;
    char clock[32];
    std::snprintf(clock, sizeof clock, " (%d:%2.2d): ", hour, local.tm_min);
    return kEntryStart + EscapeHtml(writer) + clock + EscapeHtml(message);
}

// Drops whole entries from the front until the text fits.
void Bound(std::string& text) {
    while (text.size() > ChatServlet::kMaxChatText) {
        size_t next = text.find(kEntryStart, 1);
        if (next == std::string::npos) {
            text.clear();
            return;
        }
        text.erase(0, next);
    }
}

}  // namespace

std::string CutUtf8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    // Step back over continuation bytes to the start of the sequence that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

ChatServlet::ChatServlet()
    : ChatServlet(
          [](const std::string& sender, const std::string& room, const std::string& message) {
              if (gTournamentController != nullptr) {
                  gTournamentController->SendHelpRequestMail(sender, room, message);
              }
          }) {}

ChatServlet::ChatServlet(HelpMailSink mail) : mail_(std::move(mail)) {}

void ChatServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void ChatServlet::doPost(HttpServletRequest& request, HttpServletResponse& response) {
    std::string user;
    if (HttpSession* session = request.getSession(false)) {
        if (IsCoordinatorLoggedIn(session)) user = session->getAttribute(kSessionLoginUser);
    }
    request.getParameter("cmd");
    const std::string message = CutUtf8(request.getParameter("msg"), kMaxChatMessage);
    const std::string room = CutUtf8(request.getParameter("room"), kMaxChatWriter);
    std::string text;
    if (!message.empty()) {
        const std::string writer = CutUtf8(user.empty() ? room : user, kMaxChatWriter);
        {
            std::lock_guard<std::mutex> hold(gChatLock);
            gChatText += ChatEntry(writer, message, JobNow());
            Bound(gChatText);
            text = gChatText;
        }
        if (mail_) mail_(writer, room, message);
    } else {
        text = GetChatText();
    }
    response.getWriter().println(text);
}

std::string ChatServlet::GetChatText() {
    std::lock_guard<std::mutex> hold(gChatLock);
    return gChatText;
}

void ChatServlet::ClearChatText() {
    std::lock_guard<std::mutex> hold(gChatLock);
    gChatText.clear();
}

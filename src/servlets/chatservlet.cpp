#include "servlets/chatservlet.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "controller/tournamentcontroller.h"
#include "servlets/coordinatorcredentials.h"
#include "servlets/coordinatorsession.h"
#include "servlets/pageorigin.h"
#include "support/jobtiming.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"
#include "weblib/logger.h"
#include "weblib/misc.h"
#include "weblib/pageframe.h"

namespace {

constexpr char kEntryStart[] = "<br/>";
constexpr char kChatTokenField[] = "token";
constexpr int kForbidden = 403;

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

// Whether a message that the logged-in coordinator's browser sent comes from a page of this
// server: its browser says so, or it is a POST with her page's chat token that no other site
// sent.
bool SentFromCoordinatorPage(const HttpServletRequest& request, HttpSession& session) {
    const PageOrigin origin = OriginOf(request);
    if (origin != PageOrigin::kNone) return origin == PageOrigin::kOwn;
    if (!request.isPost()) return false;
    const std::string token = session.getAttribute(kSessionChatToken);
    return !token.empty() && ConstantTimeEquals(request.getParameter(kChatTokenField), token);
}

}  // namespace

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
    HttpSession* session = LoggedInCoordinatorSession(request);
    if (session != nullptr) user = session->getAttribute(kSessionLoginUser);
    request.getParameter("cmd");
    const std::string message = CutUtf8(request.getParameter("msg"), kMaxChatMessage);
    const std::string room = CutUtf8(request.getParameter("room"), kMaxChatWriter);
    if (!message.empty() && session != nullptr && !SentFromCoordinatorPage(request, *session)) {
        // A link or a form of another site that the coordinator's browser followed with her
        // cookie: nothing is written or mailed in her name.
        LogWarning("Chat message from %s refused: not sent from the coordinator page",
                   request.getRemoteAddr().c_str());
        response.setStatus(kForbidden);
        response.getWriter().println("Chat messages are sent from the coordinator page.");
        return;
    }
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

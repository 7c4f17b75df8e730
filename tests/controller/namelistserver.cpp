/*
 * Answers "/namelist" with a reply the test chooses, kept in a mutex-guarded global that the
 * servlet copies for every request. The constructor resets that reply and the request count,
 * creates a tournament database and starts the server on it; the destructor takes these down in
 * reverse and puts the room's database path back. Because reply and count are global, they are
 * shared by all instances in the process.
 */
#include "controller/namelistserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "support/database.h"
#include "weblib/http.h"
#include "weblib/httpserver.h"

namespace controllertest {
namespace {

struct Reply {
    int status = 200;
    std::string body;
    int announced = -1;  // -1: the body's own length
};

std::mutex gReplyMutex;
Reply gReply;
std::atomic<int> gRequests{0};

class NameListServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest&, HttpServletResponse& response) override {
        Reply reply;
        {
            // Held only for the copy, so writing to a slow client does not block a test that sets
            // the next reply.
            std::lock_guard<std::mutex> lock(gReplyMutex);
            reply = gReply;
        }
        ++gRequests;
        response.setStatus(reply.status);
        response.setHeader("Content-Type", "text/plain");
        if (reply.announced >= 0) {
            // With a 10-byte body and 50 announced, the client is told to expect 40 bytes that
            // never arrive.
            response.setHeader("Content-Length", std::to_string(reply.announced));
        }
        response.getWriter().print(reply.body);
    }
};

void SetReply(const Reply& reply) {
    std::lock_guard<std::mutex> lock(gReplyMutex);
    gReply = reply;
}

}  // namespace

// The path is read in the initializer list, before the scoped database exists, so the destructor
// can restore the room's own.
NameListServer::NameListServer() : roomDatabase_(GetDatabasePath()) {
    static NameListServlet servlet;
    if (FindServlet("/namelist") == nullptr) RegisterServlet("/namelist", &servlet);
    SetReply(Reply());
    gRequests = 0;
    database_ = std::make_unique<testenv::ScopedDatabase>();
    servlettest::TestServerOptions options;
    options.jobPassesByTest = true;
    options.roomInSameProcess = true;
    server_ = std::make_unique<servlettest::TestServer>(database_->Path(), options);
    EXPECT_GT(GetHttpServerPort(), 0);
}

NameListServer::~NameListServer() {
    // The server was given the database's path, so it has to go before the database does.
    server_.reset();
    database_.reset();
    SetDatabasePath(roomDatabase_);
}

std::string NameListServer::Host() const {
    return "127.0.0.1:" + std::to_string(GetHttpServerPort());
}

void NameListServer::Serve(const std::string& body) {
    Reply reply;
    reply.body = body;
    SetReply(reply);
}

void NameListServer::ServeTruncated(const std::string& body, int announced) {
    Reply reply;
    reply.body = body;
    reply.announced = announced;
    SetReply(reply);
}

void NameListServer::ServeNotFound() {
    Reply reply;
    reply.status = 404;
    reply.body = "not here";
    SetReply(reply);
}

int NameListServer::Requests() const { return gRequests.load(); }

}  // namespace controllertest

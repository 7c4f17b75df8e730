/*
 * Answers the web server's tests with known replies, failures and session results, under the paths
 * that RegisterTestServlets installs. In each servlet doGet passes straight to doPost, so GET and
 * POST are answered alike. Two kinds of state outlive a request: the page buffers
 * SharedPageServlet keeps by size, and the list of runs, which NotingServlet appends to and the
 * free functions at the end copy or clear under one mutex. A test that looks at the runs clears
 * them first, or it also sees those of earlier requests.
 */
#include "httptestservlets.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "weblib/http.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"

namespace {

// Kept in a volatile so that the compiler cannot see the null pointer coming.
volatile uintptr_t gZero = 0;

// The sanitizer's own null check would report this before the processor faults.
__attribute__((noinline, no_sanitize_undefined)) void WriteAt(uintptr_t address) {
    *reinterpret_cast<volatile int*>(address) = 1;
}

class EchoServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        // Names and values are written below without escaping, which plain text allows; as HTML
        // their markup would be interpreted.
        response.setHeader("Content-Type", "text/plain");
        ResponseWriter out = response.getWriter();
        out.println("method=" + request.getMethod());
        out.println("path=" + request.getPath());
        out.println("remotehost=" + request.getRemoteHost());
        out.println("remoteaddr=" + request.getRemoteAddr());
        for (const std::string& name : request.getParameterNames()) {
            out.println("param " + name + "=" + request.getParameter(name));
        }
    }
};

// Both failures come after output has been written, so a test can tell whether the server drops a
// reply already begun.
class FaultServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        response.getWriter().print("partial page that must never reach the client");
        if (request.getParameter("kind") == "throw") {
            throw std::runtime_error("exception thrown by the test servlet");
        }
        // Reached for any kind other than "throw". The fault arrives as a signal, not as a C++
        // exception, so a try block around the servlet doesn't catch it by itself.
        WriteAt(gZero);
    }
};

class SessionServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        HttpSession* session = request.getSession(true);
        ResponseWriter out = response.getWriter();
        // Asking for creation doesn't guarantee a session: null is answered as text instead of
        // being followed.
        if (session == nullptr) {
            out.print("Unable to get session");
        } else {
            out.print(session->isNew() ? "new session" : "known session");
        }
    }
};

// The parameter "bytes", at most 16 MiB.
constexpr unsigned long kMostBytes = 16UL << 20;

// Text without leading digits gives 0 and "12ab" gives 12. A number too large for strtoul becomes
// ULONG_MAX, as does "-1" by wrapping, and the minimum then cuts it to 16777216.
unsigned long BytesAsked(HttpServletRequest& request) {
    return std::min(std::strtoul(request.getParameter("bytes").c_str(), nullptr, 10), kMostBytes);
}

// A page of "bytes" (at most 16 MiB) letters "b", as text/plain: a reply as large as a test
// needs.
class BulkServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        response.setHeader("Content-Type", "text/plain");
        response.getWriter().print(std::string(BytesAsked(request), 'b'));
    }
};

// Holds one buffer for each size asked for, so that replies of equal size share memory instead of
// copying it. Entries are never removed.
class SharedPageServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        // The servlets run on one thread: the kept pages need no lock.
        std::shared_ptr<const std::string>& page = pages_[BytesAsked(request)];
        // For a new size the map's operator[] has just inserted a null pointer; assigning through
        // the reference fills that entry for later requests.
        if (!page) page = std::make_shared<const std::string>(BytesAsked(request), 's');
        response.setHeader("Content-Type", "text/plain");
        response.setSharedBody(page);
    }

  private:
    std::map<unsigned long, std::shared_ptr<const std::string>> pages_;
};

// Guards gRuns, which the servlets extend while a test may be reading or clearing it from another
// thread.
std::mutex gRunsLock;
std::vector<std::string> gRuns;

void NoteRun(const std::string& run) {
    std::lock_guard<std::mutex> hold(gRunsLock);
    gRuns.push_back(run);
}

// Notes its run as "<what> <n>" and answers the same.
class NotingServlet : public HttpServlet {
  public:
    NotingServlet(const char* what, bool forRooms) : what_(what), forRooms_(forRooms) {}
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        const std::string run = what_ + " " + request.getParameter("n");
        // Noted before the answer is written, so a client that has read the answer finds its run
        // in the list. For "room" and n=7 both are "room 7".
        NoteRun(run);
        response.getWriter().print(run);
    }
    bool servesRooms() const override { return forRooms_; }

  private:
    std::string what_;
    bool forRooms_;
};

}  // namespace

// The copy is made before the lock is released, so later runs don't change what the caller holds.
std::vector<std::string> TestServletRuns() {
    std::lock_guard<std::mutex> hold(gRunsLock);
    return gRuns;
}

// A request still under way can note its run after this, so wait for earlier answers before
// clearing.
void ClearTestServletRuns() {
    std::lock_guard<std::mutex> hold(gRunsLock);
    gRuns.clear();
}

void RegisterTestServlets() {
    static bool registered = false;
    if (registered) return;
    // The flag has no lock: calls from several threads must not overlap.
    registered = true;
    RegisterServlet("/echo", new EchoServlet);
    RegisterServlet("/fault", new FaultServlet);
    RegisterServlet("/session", new SessionServlet);
    RegisterServlet("/bulk", new BulkServlet);
    RegisterServlet("/shared", new SharedPageServlet);
    RegisterServlet("/page", new NotingServlet("page", false));
    RegisterServlet("/room", new NotingServlet("room", true));
}

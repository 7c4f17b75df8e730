#include "httptestservlets.h"

#include <stdexcept>

#include "weblib/http.h"
#include "weblib/httpservletrequest.h"
#include "weblib/httpsession.h"

namespace {

class EchoServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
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

class FaultServlet : public HttpServlet {
  public:
    void doGet(HttpServletRequest& request, HttpServletResponse& response) override {
        doPost(request, response);
    }
    void doPost(HttpServletRequest& request, HttpServletResponse& response) override {
        response.getWriter().print("partial page that must never reach the client");
        throw std::runtime_error("fault in the test servlet");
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
        if (session == nullptr) {
            out.print("Unable to get session");
        } else {
            out.print(session->isNew() ? "new session" : "known session");
        }
    }
};

}  // namespace

void RegisterTestServlets() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterServlet("/echo", new EchoServlet);
    RegisterServlet("/fault", new FaultServlet);
    RegisterServlet("/session", new SessionServlet);
}

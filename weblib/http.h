#pragma once

// The servlet interface of the embedded web server: the servlet base class, the reply under
// construction with its body writer, and the servlet map that the server dispatches with.
//
// The server makes one HttpServletRequest and one HttpServletResponse per request, calls the
// servlet's doGet or doPost on its servlet thread and sends the reply when the call (and the
// commit of its group, when it has a commit action) is done: first getHeaderText(), then the
// body text up to its first NUL, or the shared body whole when one was set.
//
// Thread safety: a response and its writer belong to the thread serving the request. The
// servlet map may be used from any thread; registration and lookup take the map's lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HttpServletRequest;

// Appends to the body text of one reply. Copies of a writer write to the same text; a writer
// never outlives the text it was made on.
class ResponseWriter {
  public:
    explicit ResponseWriter(std::string* body);

    void print(const std::string& text);
    void print(const char* text);  // null writes nothing
    void print(int32_t value);     // "%d"
    void println(const std::string& text);
    void println(const char* text);
    void println(int32_t value);
    // Length of the body up to its first NUL character (the server sends it as text).
    size_t length() const;

  private:
    std::string* body_;
};

// The reason phrase of a status line: "OK", "Found", "Bad Request", "Not Found" and the other
// common ones; "Unknown" for a status without one. A static text.
const char* HttpReasonPhrase(int32_t status);

// The reply of one request: status (200 at first), headers and the body text it writes into.
// Copying copies the status and the headers; the copy writes into the same body text.
class HttpServletResponse {
  public:
    // body must outlive the response; the response appends to it and never clears it.
    explicit HttpServletResponse(std::string* body);

    ResponseWriter getWriter() const;
    // Sets the header of exactly that name (names are case-sensitive), replacing an earlier
    // value. CR and LF are dropped from name and value so that no text can add lines to the
    // header block.
    void setHeader(const std::string& name, const std::string& value);
    // Adds a "Set-Cookie" line with the text (name=value and its attributes), besides any
    // "Set-Cookie" header set with setHeader: a reply may set several cookies. CR and LF are
    // dropped as by setHeader.
    void addCookie(const std::string& cookie);
    // Header "Location" = url, status 302.
    void sendRedirect(const std::string& url);
    void setStatus(int32_t code);
    int32_t getStatus() const { return status_; }
    // The value of a header set on this response ("" when none).
    std::string getHeader(const std::string& name) const;

    // A body kept elsewhere between requests (a page that many clients load): when set, the
    // reply's body is this text, sent whole and without a copy by every reply that shares it,
    // and what the writer wrote is not sent. The text must not change while it is shared.
    void setSharedBody(std::shared_ptr<const std::string> body);
    const std::shared_ptr<const std::string>& getSharedBody() const { return sharedBody_; }

    // The header block, built now:
    //   "HTTP/1.1 <status> <reason>\r\nServer: Brisane <version>\r\n" (HttpReasonPhrase)
    //   every header in byte order of its name as "<name>: <value>\r\n",
    //   then "Set-Cookie: <cookie>\r\n" for each cookie added, in the order added,
    //   "Cache-Control: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n"
    //   (with "Connection: keep-alive" instead once setKeepAlive(true) was called),
    //   "Content-Length: <body length>\r\n" unless a Content-Length header was set (the
    //   shared body's whole length when one is set),
    //   "Content-Type: text/html\r\n" unless a Content-Type header was set (both checks
    //   ignore letter case), and the empty line "\r\n".
    std::string getHeaderText() const;

    // Whether the server keeps the connection open after this reply (its own replies with a
    // length, when the client asked for it); servlet replies always close.
    void setKeepAlive(bool keepAlive) { keepAlive_ = keepAlive; }
    bool isKeepAlive() const { return keepAlive_; }

    // Work that must wait until the commit group the servlet ran in has been committed (see
    // HttpServlet::joinsCommitGroup): the server calls the action once, on the servlet
    // thread, with stored true when the group's commit succeeded (or the servlet ran in no
    // group) and false when it failed; the action may still change the status, the headers
    // and the body. The reply is sent after it.
    using CommitAction = std::function<void(bool stored, HttpServletResponse& response)>;
    void setCommitAction(CommitAction action);
    bool hasCommitAction() const { return static_cast<bool>(commitAction_); }
    void runCommitAction(bool stored);

  private:
    ResponseWriter writer_;
    int32_t status_ = 200;
    std::map<std::string, std::string> headers_;
    std::vector<std::string> cookies_;
    bool keepAlive_ = false;
    CommitAction commitAction_;
    std::shared_ptr<const std::string> sharedBody_;
};

// Base of every servlet. The server calls doGet for a GET and doPost for a POST; the base
// versions do nothing. Servlets are made once, registered, and live until the process ends;
// they all run on the server's one servlet thread, one request after the other.
class HttpServlet {
  public:
    HttpServlet();
    virtual void doPost(HttpServletRequest& request, HttpServletResponse& response);
    virtual void doGet(HttpServletRequest& request, HttpServletResponse& response);
    virtual ~HttpServlet();
    // True for a servlet whose requests the servlet thread runs together inside one commit
    // group (the database's outer bracket, see SetServletCommitGroup) when several wait at
    // once: each keeps its own writes apart (a savepoint) and leaves what must wait for the
    // commit to a commit action. False in the base.
    virtual bool joinsCommitGroup() const;
    // True for a servlet that the room machines call as they score (score events, pings, help
    // messages): its requests go ahead of every page request that waits for the servlet
    // thread. False in the base.
    virtual bool servesRooms() const;
};

// Registers servlet under path (letter case kept). When a path equal to it ignoring letter
// case is already registered, logs INFO "Url %s already registered" and leaves the earlier
// servlet in place. The caller keeps ownership; the servlet must live as long as the server.
// Any thread.
void RegisterServlet(const std::string& path, HttpServlet* servlet);

// The servlet registered under exactly path (case-sensitive), or null. Any thread.
HttpServlet* FindServlet(const std::string& path);

// The server's debug flag ("/Http/Debug"): while set, requests are logged whole as
// "Input:\n..." and the server logs its replies. Any thread.
void SetHttpDebug(bool on);
bool IsHttpDebug();

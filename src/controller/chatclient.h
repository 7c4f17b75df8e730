#pragma once

// The room's side of the tournament server's chat ("/chat_handler"): the two requests the
// message window makes, the bounded read of the chat text, and what the window shows of it.
//
// The requests run on a worker thread of the client's own, so that a slow or unreachable
// server never holds the thread that runs the windows: RequestPoll and Send queue a request
// and return at once, and the window collects the text of a finished poll with TakeReply on
// its next tick. At most one poll is queued or running at a time (a poll asked for meanwhile
// is dropped); messages go out one after the other in the order sent. Every wait of a request
// is bounded by HttpFile's (support/jobtiming.h).
//
// Destroying the client does not wait: the worker sends the messages still queued, drops a
// queued poll and ends on its own after the request it is running.
//
// Threads: the members are called from one thread (the main thread); the worker shares only
// the queue and the last reply, under the client's lock. The static functions are safe on any
// thread.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class ChatClient {
  public:
    // The chat text is read into a buffer of this size, its end mark included: a reply that
    // announces more than kReplyBufferSize - 1 bytes is refused.
    static constexpr size_t kReplyBufferSize = 131072;

    ChatClient();
    ~ChatClient();
    ChatClient(const ChatClient&) = delete;
    ChatClient& operator=(const ChatClient&) = delete;

    // "http://<server>/chat_handler"; the server name ("host" or "host:port") as UrlEncodeHost
    // keeps it.
    static std::string PollUrl(const std::string& server);
    // "http://<server>/chat_handler?room=<room>&msg=<message>", room and message URL-encoded.
    static std::string SendUrl(const std::string& server, const std::string& room,
                               const std::string& message);

    // Fetches the chat text (blocking). The body when the reply was 200 "OK" and exactly as
    // long as it announced; nothing when it could not be opened (logged ERROR "Unable to open
    // url %s"), announced more than the buffer holds, or came shorter or longer than announced
    // (logged WARNING). A reply without a length is an empty text.
    static std::optional<std::string> Fetch(const std::string& url);
    // Requests the URL without reading the reply (blocking); false, logged as Fetch does, when
    // it could not be opened.
    static bool Post(const std::string& url);
    // The chat text as the message window shows it: every "<br/>" as three blanks and a line
    // end ("   \r\n"), then the character references the server wrote decoded, so that a
    // "&lt;br/&gt;" someone typed shows as text.
    static std::string DisplayText(const std::string& chat);

    // Queues a fetch of the chat text from url unless one is queued or running.
    void RequestPoll(const std::string& url);
    // Queues a message request (Post).
    void Send(const std::string& url);
    // The text of the last poll that succeeded since the previous call, once.
    std::optional<std::string> TakeReply();
    // Whether a request is queued or running.
    bool IsBusy() const;
    // Waits until no request is queued or running, at most timeoutMs; false on time-out.
    // For tests and for callers that must see a request through.
    bool WaitUntilIdle(int timeoutMs) const;

  private:
    struct Shared;
    static void Work(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};

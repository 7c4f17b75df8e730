/*
 * Sends chat requests on a detached worker thread and keeps the latest chat text for collection.
 * The client's members only change the state in Shared under its lock and signal the condition
 * variable. Work takes one request at a time from there and gives up the lock while Post or Fetch
 * talks to the server. A poll's text stays in Shared until TakeReply removes it or a later
 * successful poll replaces it.
 */
#include "controller/chatclient.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "support/httpfile.h"
#include "support/urlencode.h"
#include "weblib/logger.h"
#include "weblib/pageframe.h"

namespace {

constexpr char kChatPath[] = "/chat_handler";
constexpr char kLineMark[] = "<br/>";
constexpr char kShownLineEnd[] = "   \r\n";

}  // namespace

// One condition variable serves both directions: the worker waits on it for requests,
// WaitUntilIdle waits on it for the end of them. Signals therefore use notify_all, since waking a
// single waiter could pick the wrong one.
struct ChatClient::Shared {
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::deque<std::string> sends;
    std::string pollUrl;
    bool pollQueued = false;
    bool running = false;
    // Set together with running, but for polls only: a message under way must not keep RequestPoll
    // from queueing a poll, while a poll under way must.
    bool pollRunning = false;
    bool stop = false;
    std::optional<std::string> reply;
};

ChatClient::ChatClient() : shared_(std::make_shared<Shared>()) {
    // The thread gets its own reference to the shared state and no pointer to the client, so it
    // can finish a request after the client is gone.
    std::thread(&ChatClient::Work, shared_).detach();
}

ChatClient::~ChatClient() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->stop = true;
    shared_->changed.notify_all();
}

std::string ChatClient::PollUrl(const std::string& server) {
    return "http://" + UrlEncodeHost(server) + kChatPath;
}

std::string ChatClient::SendUrl(const std::string& server, const std::string& room,
                                const std::string& message) {
    return PollUrl(server) + "?room=" + UrlEncode(room) + "&msg=" + UrlEncode(message);
}

std::optional<std::string> ChatClient::Fetch(const std::string& url) {
    HttpFile file;
    // The end mark takes the buffer's last byte.
    file.SetMaxContentLength(static_cast<int64_t>(kReplyBufferSize) - 1);
    if (file.Open(url) != 0) {
        LogError("Unable to open url %s", url.c_str());
        return std::nullopt;
    }
    const int64_t length = file.GetContentLength();
    std::vector<char> buffer(kReplyBufferSize);
    int64_t received = 0;
    while (received < length) {
        // received < length <= kReplyBufferSize - 1, so at least two bytes are free.
        const int free = static_cast<int>(static_cast<int64_t>(kReplyBufferSize) - received);
        // The read offers all the free space, not just the bytes still expected, so that a surplus
        // can show: with 10 bytes announced and 12 received, the lengths differ and the reply is
        // dropped.
        const int piece = file.Read(buffer.data() + received, free);
        if (piece <= 0) break;
        received += piece;
    }
    file.Close();
    if (received != length) {
        LogWarning("Chat reply of %s dropped: %lld of %lld bytes", url.c_str(),
                   static_cast<long long>(received), static_cast<long long>(length));
        return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<size_t>(received));
}

bool ChatClient::Post(const std::string& url) {
    HttpFile file;
    const bool opened = file.Open(url) == 0;
    if (!opened) LogError("Unable to open url %s", url.c_str());
    file.Close();
    return opened;
}

std::string ChatClient::DisplayText(const std::string& chat) {
    std::string shown;
    shown.reserve(chat.size());
    const size_t markLength = sizeof kLineMark - 1;
    size_t at = 0;
    for (size_t mark = chat.find(kLineMark); mark != std::string::npos;
         mark = chat.find(kLineMark, at)) {
        shown.append(chat, at, mark - at);
        shown += kShownLineEnd;
        // For "a<br/>b" the mark is at 1, so "a" and the line end are added, the search goes on at
        // 6, and the "b" left over is added after the loop.
        at = mark + markLength;
    }
    shown.append(chat, at, std::string::npos);
    return DecodeHtml(shown);
}

void ChatClient::RequestPoll(const std::string& url) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->pollQueued || shared_->pollRunning) return;
    shared_->pollUrl = url;
    shared_->pollQueued = true;
    shared_->changed.notify_all();
}

void ChatClient::Send(const std::string& url) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->sends.push_back(url);
    shared_->changed.notify_all();
}

std::optional<std::string> ChatClient::TakeReply() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    std::optional<std::string> reply = std::move(shared_->reply);
    // Moving out of an optional leaves it holding a moved-from string, so without this the next
    // call would return a reply again.
    shared_->reply.reset();
    return reply;
}

bool ChatClient::IsBusy() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->running || shared_->pollQueued || !shared_->sends.empty();
}

bool ChatClient::WaitUntilIdle(int timeoutMs) const {
    std::unique_lock<std::mutex> hold(shared_->lock);
    return shared_->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] {
        return !shared_->running && !shared_->pollQueued && shared_->sends.empty();
    });
}

void ChatClient::Work(std::shared_ptr<Shared> shared) {
    std::unique_lock<std::mutex> hold(shared->lock);
    for (;;) {
        shared->changed.wait(
            hold, [&] { return shared->stop || shared->pollQueued || !shared->sends.empty(); });
        // Messages are tested before the stop flag, so a stopped worker comes back here until the
        // queue is empty.
        if (!shared->sends.empty()) {
            const std::string url = shared->sends.front();
            shared->sends.pop_front();
            shared->running = true;
            hold.unlock();
            Post(url);
            hold.lock();
        } else if (shared->pollQueued && !shared->stop) {
            const std::string url = shared->pollUrl;
            // The change from queued to running happens under one hold of the lock; otherwise
            // IsBusy could report an idle client between the two.
            shared->pollQueued = false;
            shared->running = true;
            shared->pollRunning = true;
            hold.unlock();
            std::optional<std::string> reply = Fetch(url);
            hold.lock();
            shared->pollRunning = false;
            if (reply) shared->reply = std::move(reply);
        } else {
            // Stopped, with no message left to send.
            shared->pollQueued = false;
            shared->changed.notify_all();
            return;
        }
        shared->running = false;
        shared->changed.notify_all();
    }
}

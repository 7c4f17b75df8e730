/*
 * Turns one help request into mails and sends them from a background thread. MakeHelpMails builds
 * the mails from the settings it is given, QueueHelpMails puts them in one process-wide queue, and
 * Work takes them out one at a time. The queue's lock guards what the threads share and is let go
 * during a send; the one condition variable serves both the worker and WaitUntilHelpMailsSent, so
 * changes are announced to all waiters.
 */
#include "servlets/helprequestmail.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "support/bldginfo.h"
#include "support/textcompare.h"
#include "weblib/logger.h"
#include "weblib/smail.h"

namespace {

constexpr char kSubject[] = "Help Request";

struct MailQueue {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<HelpMail> waiting;   // guarded by lock
    bool sending = false;           // guarded by lock
    std::thread* worker = nullptr;  // made once, never joined: it lives as long as the process
    int port = 0;                   // guarded by lock
};

MailQueue& Queue() {
    static MailQueue* queue = new MailQueue;  // lives until exit, like its thread
    return *queue;
}

void Work() {
    MailQueue& queue = Queue();
    std::unique_lock<std::mutex> hold(queue.lock);
    for (;;) {
        queue.changed.wait(hold, [&] { return !queue.waiting.empty(); });
        HelpMail mail = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        // Set under the same hold as the pop: otherwise a waiter could find the queue empty and
        // nobody sending while this mail is still on its way.
        queue.sending = true;
        int port = queue.port;
        hold.unlock();
        SMail message;
        message.SetFrom(mail.from);
        message.SetTo(mail.to);
        message.SetSubject(mail.subject);
        message.SetBody(mail.body);
        message.SetPort(port);
        message.Send(mail.host);
        hold.lock();
        queue.sending = false;
        queue.changed.notify_all();
    }
}

std::string Dotted(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == ' ') c = '.';
    }
    return out;
}

}  // namespace

std::string FindBuildingOfRoom(const std::string& room) {
    for (int i = 0;; ++i) {
        BldgInfo* building = BldgInfo::GetAt(i);
        if (building == nullptr) return "";
        // An unnamed slot is passed over, so an empty room name matches nothing and gives "".
        for (int slot = 1; slot < BldgInfo::kSlots; ++slot) {
            std::string name = building->GetRoomName(slot);
            if (!name.empty() && EqualsNoCase(name, room)) return building->GetName();
        }
    }
}

// Blanks become dots before the filter, which would otherwise drop them: "Room #5 (B)" turns into
// "Room.#5.(B)" and then "Room.5.B".
std::string HelpMailSenderAddress(const std::string& sender, const std::string& domain) {
    std::string local;
    for (char c : Dotted(sender)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_' || c == '-') {
            local += c;
        }
    }
    if (local.empty()) local = "help";
    return local + "@" + (domain.empty() ? std::string("localhost") : domain);
}

std::vector<HelpMail> MakeHelpMails(const std::string& sender, const std::string& building,
                                    const std::string& message, const HelpMailSettings& settings) {
    std::vector<HelpMail> mails;
    if (settings.smtpHost.empty()) {
        LogInfo("No mail server set; help request not mailed");
        return mails;
    }
    // One mail serves as the pattern; only its recipient changes between the two copies.
    HelpMail mail{settings.smtpHost, HelpMailSenderAddress(sender, settings.domain), "", kSubject,
                  message};
    if (settings.generalNotify && !settings.generalAddress.empty()) {
        mail.to = Dotted(settings.generalAddress);
        mails.push_back(mail);
    }
    if (!building.empty() && settings.buildingNotify && !settings.buildingAddress.empty()) {
        mail.to = Dotted(settings.buildingAddress);
        mails.push_back(mail);
    }
    return mails;
}

void QueueHelpMails(std::vector<HelpMail> mails) {
    MailQueue& queue = Queue();
    std::lock_guard<std::mutex> hold(queue.lock);
    for (HelpMail& mail : mails) {
        // The limit is tested for each mail and leaves out the one being sent: with 99 waiting,
        // the first of two mails goes in and the second is dropped.
        if (queue.waiting.size() >= kMaxQueuedHelpMails) {
            LogWarning("Help mail to %s dropped: %zu mails wait already", mail.to.c_str(),
                       queue.waiting.size());
            continue;
        }
        queue.waiting.push_back(std::move(mail));
    }
    // Made under the lock, so two callers cannot both start a worker; the new thread waits in Work
    // until this hold ends.
    if (queue.worker == nullptr && !queue.waiting.empty()) queue.worker = new std::thread(Work);
    queue.changed.notify_all();
}

void SetHelpMailPort(int port) {
    MailQueue& queue = Queue();
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.port = port;
}

bool WaitUntilHelpMailsSent(int timeoutMs) {
    MailQueue& queue = Queue();
    std::unique_lock<std::mutex> hold(queue.lock);
    return queue.changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                  [&] { return queue.waiting.empty() && !queue.sending; });
}

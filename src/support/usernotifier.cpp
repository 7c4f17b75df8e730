#include "support/usernotifier.h"

#include <atomic>
#include <thread>

#include "weblib/logger.h"

namespace {

const std::thread::id kMainThreadId = std::this_thread::get_id();

std::atomic<UserNotifier*> gNotifier{nullptr};
thread_local KeptNotices* tKeptNotices = nullptr;
std::atomic<ProgressSink*> gProgressSink{nullptr};

class SilentProgress : public ProgressSink {
  public:
    void Begin(const std::string&, const std::string&, int) override {}
    bool Update(int, const std::string&) override { return true; }
    void End() override {}
};

}  // namespace

void SetUserNotifier(UserNotifier* notifier) { gNotifier = notifier; }

void SetProgressSink(ProgressSink* sink) { gProgressSink = sink; }

bool IsMainThread() { return std::this_thread::get_id() == kMainThreadId; }

namespace {

int Notify(bool office, const std::string& text, const std::string& title, int style,
           int defaultAnswer) {
    if (tKeptNotices != nullptr) {
        LogInfo("Message kept for later: %s: %s", title.c_str(), text.c_str());
        tKeptNotices->Keep(text, title, style, office);
        return defaultAnswer;
    }
    UserNotifier* notifier = gNotifier.load();
    if (notifier == nullptr || !IsMainThread()) {
        LogInfo("Message not shown: %s: %s", title.c_str(), text.c_str());
        return defaultAnswer;
    }
    return office ? notifier->ShowOfficeMessage(text, title, style)
                  : notifier->ShowMessage(text, title, style);
}

}  // namespace

int NotifyUser(const std::string& text, const std::string& title, int style, int defaultAnswer) {
    return Notify(false, text, title, style, defaultAnswer);
}

int NotifyOffice(const std::string& text, const std::string& title, int style, int defaultAnswer) {
    return Notify(true, text, title, style, defaultAnswer);
}

ProgressSink& CurrentProgressSink() {
    static SilentProgress silent;
    ProgressSink* sink = gProgressSink.load();
    if (sink == nullptr || !IsMainThread()) return silent;
    return *sink;
}

KeptNotices::Scope::Scope(KeptNotices& notices) : previous_(tKeptNotices) {
    tKeptNotices = &notices;
}

KeptNotices::Scope::~Scope() { tKeptNotices = previous_; }

void KeptNotices::Keep(const std::string& text, const std::string& title, int style, bool office) {
    notices_.push_back({text, title, style, office});
}

void KeptNotices::Show() {
    std::vector<Notice> notices;
    notices.swap(notices_);
    for (const Notice& notice : notices) {
        if (notice.office) {
            NotifyOffice(notice.text, notice.title, notice.style, 0);
        } else {
            NotifyUser(notice.text, notice.title, notice.style, 0);
        }
    }
}

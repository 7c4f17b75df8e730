#include "support/usernotifier.h"

#include <atomic>
#include <thread>

#include "weblib/logger.h"

namespace {

const std::thread::id kMainThreadId = std::this_thread::get_id();

std::atomic<UserNotifier*> gNotifier{nullptr};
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

int NotifyUser(const std::string& text, const std::string& title, int style, int defaultAnswer) {
    UserNotifier* notifier = gNotifier.load();
    if (notifier == nullptr || !IsMainThread()) {
        LogInfo("Message not shown: %s: %s", title.c_str(), text.c_str());
        return defaultAnswer;
    }
    return notifier->ShowMessage(text, title, style);
}

ProgressSink& CurrentProgressSink() {
    static SilentProgress silent;
    ProgressSink* sink = gProgressSink.load();
    if (sink == nullptr || !IsMainThread()) return silent;
    return *sink;
}

/*
 * Routes messages and progress from any thread either to the installed windows or to a substitute
 * for that thread. Notify settles each message in a fixed order: the thread's KeptNotices, the
 * test for a notifier and the main thread, the thread's notice holds, and last the box itself. The
 * scope objects switch thread-local state and put the previous value back, so they must end on the
 * thread that made them, in reverse order. RelayedProgress carries state between threads under its
 * own mutex.
 */
#include "support/usernotifier.h"

#include <wx/defs.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "weblib/logger.h"

namespace {

const std::thread::id kMainThreadId = std::this_thread::get_id();

std::atomic<UserNotifier*> gNotifier{nullptr};
thread_local KeptNotices* tKeptNotices = nullptr;
thread_local ProgressSink* tRelayedProgress = nullptr;
thread_local bool tOfficeMessages = false;
std::atomic<ProgressSink*> gProgressSink{nullptr};

struct KeptNotice {
    bool office;
    std::string text;
    std::string title;
    int style;
};

// Notices are held per thread: only the thread that holds the database may not open a box.
thread_local int tNoticeHolds = 0;
thread_local std::vector<KeptNotice> tHeldNotices;

// wxYES_NO is the wxYES and wxNO bits together, so it counts as a question too.
bool AsksAQuestion(int style) { return (style & (wxYES | wxNO | wxCANCEL)) != 0; }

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
    // Tested first, so a KeptNotices scope takes the message even on the main thread and even
    // while notices are held.
    if (tKeptNotices != nullptr) {
        LogInfo("Message kept for later: %s: %s", title.c_str(), text.c_str());
        tKeptNotices->Keep(text, title, style, office);
        return defaultAnswer;
    }
    // Loaded once, so that the null test and the call below use the same pointer.
    UserNotifier* notifier = gNotifier.load();
    if (notifier == nullptr || !IsMainThread()) {
        LogInfo("Message not shown: %s: %s", title.c_str(), text.c_str());
        return defaultAnswer;
    }
    if (tNoticeHolds > 0) {
        if (AsksAQuestion(style)) {
            LogWarning("Question not asked while the database is held: %s: %s", title.c_str(),
                       text.c_str());
        } else {
            LogInfo("Message kept until the database is let go: %s: %s", title.c_str(),
                    text.c_str());
            // Other threads have returned above, so this list fills only on the main thread.
            tHeldNotices.push_back({office, text, title, style});
        }
        return defaultAnswer;
    }
    return office ? notifier->ShowOfficeMessage(text, title, style)
                  : notifier->ShowMessage(text, title, style);
}

}  // namespace

int NotifyUser(const std::string& text, const std::string& title, int style, int defaultAnswer) {
    return Notify(tOfficeMessages, text, title, style, defaultAnswer);
}

int NotifyOffice(const std::string& text, const std::string& title, int style, int defaultAnswer) {
    return Notify(true, text, title, style, defaultAnswer);
}

void HoldNotices() { ++tNoticeHolds; }

void ReleaseNotices() {
    // A release without a hold is ignored, which keeps the count from going negative. With two
    // holds, the first release leaves the count at 1 and shows nothing.
    if (tNoticeHolds <= 0) return;
    if (--tNoticeHolds > 0) return;
    // A kept message may itself lead to another (its box runs the event loop): each is taken
    // off the list before it is shown.
    while (!tHeldNotices.empty() && tNoticeHolds == 0) {
        // The loop tests the hold count each round: if showing a box leaves a new hold open, the
        // remaining messages wait for the release that ends it.
        KeptNotice notice = std::move(tHeldNotices.front());
        tHeldNotices.erase(tHeldNotices.begin());
        // The result is dropped because the original caller already received its default answer.
        Notify(notice.office, notice.text, notice.title, notice.style, wxOK);
    }
}

ProgressSink& CurrentProgressSink() {
    // One instance serves every thread; it has no state, so it needs no lock.
    static SilentProgress silent;
    if (tRelayedProgress != nullptr) return *tRelayedProgress;
    ProgressSink* sink = gProgressSink.load();
    if (sink == nullptr || !IsMainThread()) return silent;
    return *sink;
}

// Saves the old flag instead of assuming false, so leaving an inner scope keeps the outer one in
// force.
OfficeMessages::OfficeMessages() : previous_(tOfficeMessages) { tOfficeMessages = true; }

OfficeMessages::~OfficeMessages() { tOfficeMessages = previous_; }

RelayedProgress::Scope::Scope(RelayedProgress& relay) : previous_(tRelayedProgress) {
    tRelayedProgress = &relay;
}

RelayedProgress::Scope::~Scope() { tRelayedProgress = previous_; }

void RelayedProgress::Start(bool office, const std::string& title, const std::string& message,
                            int maximum) {
    std::lock_guard<std::mutex> guard(lock_);
    // Starting from a fresh State resets value, updates and ended. Only the count of begins
    // carries over, so a thread that polls with Take can tell a new task from the last one even if
    // it never saw that one end.
    State next;
    next.begins = state_.begins + 1;
    next.office = office;
    next.title = title;
    next.message = message;
    next.maximum = maximum;
    state_ = std::move(next);
    aborted_ = false;
}

void RelayedProgress::Begin(const std::string& title, const std::string& message, int maximum) {
    Start(false, title, message, maximum);
}

void RelayedProgress::BeginOffice(const std::string& title, const std::string& message,
                                  int maximum) {
    Start(true, title, message, maximum);
}

bool RelayedProgress::Update(int value, const std::string& message) {
    std::lock_guard<std::mutex> guard(lock_);
    state_.value = value;
    state_.message = message;
    ++state_.updates;
    // The new state is recorded even after an abort; the work learns of the abort only from this
    // result and has to stop by itself.
    return !aborted_;
}

void RelayedProgress::End() {
    std::lock_guard<std::mutex> guard(lock_);
    state_.ended = true;
}

RelayedProgress::State RelayedProgress::Take() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy made under the lock, so the caller can show it while the work goes on
    // updating.
    return state_;
}

void RelayedProgress::Abort() {
    std::lock_guard<std::mutex> guard(lock_);
    aborted_ = true;
}

KeptNotices::Scope::Scope(KeptNotices& notices) : previous_(tKeptNotices) {
    tKeptNotices = &notices;
}

KeptNotices::Scope::~Scope() { tKeptNotices = previous_; }

void KeptNotices::Keep(const std::string& text, const std::string& title, int style, bool office) {
    if (notices_.size() >= most_) {
        LogWarning("Message not kept, %zu wait already: %s: %s", notices_.size(), title.c_str(),
                   text.c_str());
        return;
    }
    notices_.push_back({text, title, style, office});
}

void KeptNotices::Show(size_t most) {
    std::vector<Notice> notices;
    // Swapping first empties notices_, so a message kept while a box is open goes into the new
    // list and not the one being walked. With five kept and most 3, the first three are shown and
    // the last two dropped.
    notices.swap(notices_);
    if (notices.size() > most) notices.resize(most);
    for (const Notice& notice : notices) {
        if (notice.office) {
            NotifyOffice(notice.text, notice.title, notice.style, 0);
        } else {
            NotifyUser(notice.text, notice.title, notice.style, 0);
        }
    }
}

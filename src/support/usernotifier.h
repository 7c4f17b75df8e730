#pragma once

// How the layers below the windows tell the user something.
//
// The data store, the match model and the server raise message boxes and progress bars
// through these two interfaces; the window layer installs implementations that run on the
// main thread, and tests install recording ones. With no implementation installed, or when
// called from any thread but the main thread, nothing is shown: the text is logged at INFO
// and the default answer is returned. No call ever blocks on a window from another thread.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Answers and styles use the toolkit's message-box constants (wxOK, wxYES_NO, wxCANCEL,
// wxICON_*, wxSTAY_ON_TOP; answers wxOK, wxYES, wxNO, wxCANCEL).
class UserNotifier {
  public:
    virtual ~UserNotifier() = default;
    // Shows a modal message box and returns the button chosen.
    virtual int ShowMessage(const std::string& text, const std::string& title, int style) = 0;
    // The same for a message of the tournament office, which belongs over the tournament
    // window; by default as ShowMessage.
    virtual int ShowOfficeMessage(const std::string& text, const std::string& title, int style) {
        return ShowMessage(text, title, style);
    }
};

// A progress bar with an abort button.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Starts a progress display with the given title, message and maximum.
    virtual void Begin(const std::string& title, const std::string& message, int maximum) = 0;
    // The same for a task of the tournament office, whose display belongs over the tournament
    // window; by default as Begin.
    virtual void BeginOffice(const std::string& title, const std::string& message, int maximum) {
        Begin(title, message, maximum);
    }
    // Moves the bar; returns false when the user asked to abort.
    virtual bool Update(int value, const std::string& message) = 0;
    virtual void End() = 0;
};

// Progress of work that runs on a thread of its own, shown by the main thread. While a
// RelayedProgress::Scope lives on a thread, CurrentProgressSink() there is the relay: its Begin,
// BeginOffice, Update and End only record the newest state, so the work never waits on a
// window. The main thread takes that state (Take) as often as it chooses to show it and passes
// the operator's abort back (Abort): from then on the work's Update returns false, until its
// next Begin. Any thread.
class RelayedProgress : public ProgressSink {
  public:
    class Scope {
      public:
        explicit Scope(RelayedProgress& relay);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        ProgressSink* previous_;
    };

    struct State {
        int begins = 0;       // Begin and BeginOffice calls so far
        bool office = false;  // the newest began through BeginOffice
        bool ended = false;   // the newest Begin has had its End
        int updates = 0;      // Update calls since the newest Begin
        std::string title;
        std::string message;  // the newest Update's, else the Begin's
        int maximum = 0;
        int value = 0;
    };

    void Begin(const std::string& title, const std::string& message, int maximum) override;
    void BeginOffice(const std::string& title, const std::string& message, int maximum) override;
    bool Update(int value, const std::string& message) override;
    void End() override;

    State Take() const;
    void Abort();

  private:
    void Start(bool office, const std::string& title, const std::string& message, int maximum);

    mutable std::mutex lock_;
    State state_;
    bool aborted_ = false;
};

// Installs the implementations (not owned; null removes them). Main thread only.
void SetUserNotifier(UserNotifier* notifier);
void SetProgressSink(ProgressSink* sink);

// True on the thread that ran static initialisation (the program's main thread).
bool IsMainThread();

// Shows the message on the main thread through the installed notifier; elsewhere, or with
// none installed, logs it and returns defaultAnswer.
//
// While the calling thread holds notices (the database layer holds them for as long as the
// thread has a bracket open), no box is opened: a box waits on a person, and every other
// thread would wait on the database lock for as long. A message (a style without Yes, No or
// Cancel) is kept and shown, in order, once the thread's last hold has ended; a question is
// not asked (logged at WARNING) and gets defaultAnswer. Either way the call returns at once
// with defaultAnswer.
int NotifyUser(const std::string& text, const std::string& title, int style, int defaultAnswer);
// The same for the tournament office's messages (UserNotifier::ShowOfficeMessage).
int NotifyOffice(const std::string& text, const std::string& title, int style, int defaultAnswer);

// Keeps the messages that NotifyUser (or NotifyOffice) is given on one thread, for another thread
// to show them later: long office work runs on a thread of its own and its failures are shown on
// the main thread once it is done. While a KeptNotices::Scope lives on a thread, NotifyUser there
// logs the message at INFO, keeps it and returns the default answer. Show (main thread) shows the
// kept messages in their order through NotifyUser and forgets them. The scope and Show must not
// overlap on different threads (the work has ended before Show); on the main thread a Scope may
// live while Show runs (a box it shows runs the event loop): what is kept then waits for the
// next Show.
class KeptNotices {
  public:
    class Scope {
      public:
        explicit Scope(KeptNotices& notices);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        KeptNotices* previous_;
    };

    // Keeps at most most messages at a time; a further one is only logged.
    explicit KeptNotices(size_t most = SIZE_MAX) : most_(most) {}

    // office: the message came through NotifyOffice and is shown through it again.
    void Keep(const std::string& text, const std::string& title, int style, bool office = false);
    // Shows the first most of the kept messages and forgets all of them (each was logged when
    // it was kept).
    void Show(size_t most = SIZE_MAX);
    bool Empty() const { return notices_.empty(); }

  private:
    struct Notice {
        std::string text, title;
        int style;
        bool office;
    };
    size_t most_;
    std::vector<Notice> notices_;
};

// While an OfficeMessages scope lives on a thread, NotifyUser there is NotifyOffice: the match
// model's messages belong over the tournament window while the tournament office drives the
// model (opening a tournament, showing a stored quiz's score sheet). Scopes nest.
class OfficeMessages {
  public:
    OfficeMessages();
    ~OfficeMessages();
    OfficeMessages(const OfficeMessages&) = delete;
    OfficeMessages& operator=(const OfficeMessages&) = delete;

  private:
    bool previous_;
};

// Holds the calling thread's notices; holds nest. Every HoldNotices needs its
// ReleaseNotices on the same thread; the release that ends the last hold shows the messages
// kept meanwhile (on the main thread; elsewhere they were only logged). Call the release only
// after letting go of whatever the hold protected.
void HoldNotices();
void ReleaseNotices();

// The progress sink to use on this thread: the relay of a RelayedProgress::Scope when one lives
// here, else the installed one on the main thread, otherwise one that shows nothing and never
// aborts. Never null.
ProgressSink& CurrentProgressSink();

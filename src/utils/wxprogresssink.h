#pragma once

// The window layer's ProgressSink: the lower layers' long tasks as a progress dialog with an
// Abort button, modal over the whole application while it is up.
//
// Start-up installs one (SetProgressSink) for the life of the program. Begin opens the dialog
// over the quiz-room window when it exists, BeginOffice over the tournament window (over the
// quiz-room window when there is none), Update moves it, End closes it; a Begin while one is
// open replaces it. Main thread only.

#include <memory>

#include "support/usernotifier.h"

class wxProgressDialog;
class wxWindow;

class WxProgressSink : public ProgressSink {
  public:
    WxProgressSink();
    ~WxProgressSink() override;

    void Begin(const std::string& title, const std::string& message, int maximum) override;
    void BeginOffice(const std::string& title, const std::string& message, int maximum) override;
    // False once the user has pressed Abort. Without an open dialog: true.
    bool Update(int value, const std::string& message) override;
    void End() override;

    // The open dialog, null when none; for tests.
    wxProgressDialog* Dialog() const { return dialog_.get(); }

  private:
    void Open(wxWindow* parent, const std::string& title, const std::string& message, int maximum);

    std::unique_ptr<wxProgressDialog> dialog_;
};

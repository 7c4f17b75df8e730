#pragma once

// The window layer's UserNotifier: the lower layers' messages as modal message boxes.
//
// Start-up installs one (SetUserNotifier) for the life of the program. The box's parent is the
// quiz-room window when it exists, else no window; a message of the tournament office stands
// over the tournament window instead. Only called on the main thread (support/usernotifier.h
// sends other threads' messages to the log instead).

#include "support/usernotifier.h"

class WxUserNotifier : public UserNotifier {
  public:
    // A wxMessageDialog with the text, the title as caption and the style (centred); returns
    // the button chosen as wxOK, wxYES, wxNO or wxCANCEL.
    int ShowMessage(const std::string& text, const std::string& title, int style) override;
    int ShowOfficeMessage(const std::string& text, const std::string& title, int style) override;
};

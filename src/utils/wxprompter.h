#pragma once

// The toolkit's dialogs behind the Prompter seam: wxMessageDialog, wxTextEntryDialog and
// wxFileDialog, each modal and centred. Main thread only.

#include "utils/prompter.h"

class WxPrompter : public Prompter {
  public:
    int ShowMessage(wxWindow* parent, const std::string& message, const std::string& caption,
                    int style) override;
    bool EnterText(wxWindow* parent, const std::string& caption, const std::string& prompt,
                   const std::string& value, std::string& answer) override;
    // Open dialogs use wxFD_OPEN (wxFD_MULTIPLE for kOpenMany), save dialogs wxFD_SAVE; the
    // toolkit's own overwrite question is not asked (the commands ask their own).
    FileAnswer ChooseFile(wxWindow* parent, const FileRequest& request) override;
};

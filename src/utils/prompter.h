#pragma once

// The one way the tournament window's commands ask the operator something: a message box, a
// line of text, or a file to open or save. Production uses WxPrompter (utils/wxprompter.h),
// which shows the toolkit's dialogs; tests install a scripted one that answers from a list and
// records every question.
//
// Main thread only. The installed prompter is not owned; null restores the toolkit's dialogs.

#include <string>
#include <vector>

class wxWindow;

// A file dialog's question.
struct FileRequest {
    enum Kind {
        kOpen,      // one existing file (a name typed that does not exist is accepted)
        kOpenMany,  // one or more files
        kSave,      // a file to write; new names are accepted
    };
    Kind kind = kOpen;
    std::string message;   // the dialog's title
    std::string folder;    // where it starts
    std::string fileName;  // the name it offers
    std::string wildcard;  // "Label (*.ext)|*.ext|..."
};

// A file dialog's answer.
// A name typed with a folder of its own names a file outside the folder the dialog shows, so
// the chosen files are given by their full paths and the folder is the first file's.
struct FileAnswer {
    bool chosen = false;             // false: the operator cancelled
    std::string path;                // the (first) chosen file's full path
    std::string folder;              // the folder of the (first) chosen file
    std::vector<std::string> paths;  // every chosen file's full path, in order
    int filterIndex = 0;             // the index of the wildcard's chosen filter
};

class Prompter {
  public:
    virtual ~Prompter() = default;

    // A modal, centred message box with the message-box style bits of the toolkit (wxOK,
    // wxYES_NO, wxNO_DEFAULT, wxICON_*). Returns wxID_OK, wxID_YES, wxID_NO or wxID_CANCEL.
    // parent may be null (no owner window).
    virtual int ShowMessage(wxWindow* parent, const std::string& message,
                            const std::string& caption, int style) = 0;
    // A text entry box with OK and Cancel. True and the text (unchanged, maybe empty) on OK.
    virtual bool EnterText(wxWindow* parent, const std::string& caption, const std::string& prompt,
                           const std::string& value, std::string& answer) = 0;
    // A file dialog owned by parent.
    virtual FileAnswer ChooseFile(wxWindow* parent, const FileRequest& request) = 0;
};

// The prompter in use: the installed one, else the toolkit's dialogs. Never null.
Prompter& CurrentPrompter();
void SetPrompter(Prompter* prompter);

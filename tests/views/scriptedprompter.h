#pragma once

// The operator of a window test: answers the commands' questions (utils/prompter.h) from
// lists the test fills, and the lower layers' messages (support/usernotifier.h) with OK, and
// writes every question into one transcript. Installed for its lifetime.
//
// Transcript lines:
//   "message <caption>|<text>"                     (a command's message box)
//   "notify <caption>|<text>"                      (a lower layer's message box)
//   "text <caption>|<prompt>"                      (a text entry)
//   "open <message>|<folder>|<name>|<wildcard>"   (also "open many", "save")

#include <gtest/gtest.h>
#include <wx/defs.h>
#include <wx/filename.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/usernotifier.h"
#include "utils/prompter.h"

namespace viewtest {

class ScriptedPrompter : public Prompter, public UserNotifier {
  public:
    ScriptedPrompter() {
        SetPrompter(this);
        SetUserNotifier(this);
    }
    ~ScriptedPrompter() override {
        SetPrompter(nullptr);
        SetUserNotifier(nullptr);
    }

    // A file chosen in a dialog (its folder and name taken from the path).
    static FileAnswer Chosen(const std::string& path, int filterIndex = 0) {
        FileAnswer answer;
        answer.chosen = true;
        answer.path = path;
        wxFileName file(wxString::FromUTF8(path));
        answer.folder = file.GetPath().utf8_string();
        answer.paths.push_back(path);
        answer.filterIndex = filterIndex;
        return answer;
    }
    // Several files chosen in one folder.
    static FileAnswer ChosenMany(const std::string& folder, const std::vector<std::string>& names) {
        FileAnswer answer;
        answer.chosen = true;
        answer.folder = folder;
        for (const std::string& name : names) answer.paths.push_back(folder + "/" + name);
        answer.path = names.empty() ? folder : answer.paths.front();
        return answer;
    }

    // Answers in order. A message box with Yes and No that finds no answer fails the test and
    // is answered No; an OK box is answered OK. A file dialog or text entry without an answer
    // is cancelled.
    std::deque<int> buttons;
    std::deque<FileAnswer> files;
    std::deque<std::optional<std::string>> texts;

    // One entry per question; parents and styles (0 for all but message boxes) run beside it.
    std::vector<std::string> transcript;
    std::vector<wxWindow*> parents;
    std::vector<int> styles;

    void Clear() {
        transcript.clear();
        parents.clear();
        styles.clear();
    }

    int ShowMessage(wxWindow* parent, const std::string& message, const std::string& caption,
                    int style) override {
        transcript.push_back("message " + caption + "|" + message);
        parents.push_back(parent);
        styles.push_back(style);
        if (!buttons.empty()) {
            int button = buttons.front();
            buttons.pop_front();
            return button;
        }
        if (style & wxYES_NO) {
            ADD_FAILURE() << "unanswered question: " << message;
            return wxID_NO;
        }
        return wxID_OK;
    }

    bool EnterText(wxWindow* parent, const std::string& caption, const std::string& prompt,
                   const std::string& value, std::string& answer) override {
        transcript.push_back("text " + caption + "|" + prompt);
        parents.push_back(parent);
        styles.push_back(0);
        if (texts.empty() || !texts.front()) {
            if (!texts.empty()) texts.pop_front();
            return false;
        }
        answer = *texts.front();
        texts.pop_front();
        return true;
    }

    FileAnswer ChooseFile(wxWindow* parent, const FileRequest& request) override {
        const char* kinds[] = {"open", "open many", "save"};
        transcript.push_back(std::string(kinds[request.kind]) + " " + request.message + "|" +
                             request.folder + "|" + request.fileName + "|" + request.wildcard);
        parents.push_back(parent);
        styles.push_back(0);
        if (files.empty()) return FileAnswer();
        FileAnswer answer = files.front();
        files.pop_front();
        return answer;
    }

    // ---- UserNotifier ----
    int ShowMessage(const std::string& text, const std::string& title, int style) override {
        transcript.push_back("notify " + title + "|" + text);
        parents.push_back(nullptr);
        styles.push_back(style);
        return (style & wxYES_NO) ? wxNO : wxOK;
    }

    // The transcript lines that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : transcript) {
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

}  // namespace viewtest

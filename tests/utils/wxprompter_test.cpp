/*
 * Checks that WxPrompter builds the right modal dialogs and hands their outcome back to the
 * caller. Each call runs inside wxTEST_DIALOG, which passes the dialog to the AnswerModal lambda
 * instead of waiting for an operator. The lambda inspects or fills in the dialog and returns the
 * button id that ends it.
 */
#include "utils/wxprompter.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "testlib/modalanswer.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"

namespace {

using testenv::AnswerModal;

// The answer is the button's id, such as wxID_NO, not a style flag such as wxNO.
TEST(WxPrompter, MessageBoxesReturnTheButtonChosen) {
    WxPrompter prompter;
    struct Case {
        int style;
        int button;
    } cases[] = {{wxOK | wxICON_ERROR, wxID_OK},
                 {wxYES_NO | wxNO_DEFAULT, wxID_NO},
                 {wxYES_NO | wxICON_ERROR, wxID_YES}};
    for (const Case& c : cases) {
        wxString seen;
        int answer = 0;
        wxTEST_DIALOG(
            answer = prompter.ShowMessage(nullptr, "Delete \"Annex\"?", "Delete Building", c.style),
            AnswerModal<wxMessageDialog>([&](wxMessageDialog* dialog) {
                // Title and text are copied while the dialog is up, as it may be gone once
                // ShowMessage returns.
                seen = dialog->GetTitle() + "|" + dialog->GetMessage();
                return c.button;
            }));
        EXPECT_EQ(c.button, answer);
        EXPECT_EQ("Delete Building|Delete \"Annex\"?", seen);
    }
}

TEST(WxPrompter, TextEntryGivesTheTextOnlyOnOk) {
    WxPrompter prompter;
    std::string answer = "untouched";
    bool ok = false;
    wxTEST_DIALOG(ok = prompter.EnterText(nullptr, "Enter Building Name",
                                          "Enter the Building's Name", "", answer),
                  AnswerModal<wxTextEntryDialog>([](wxTextEntryDialog* dialog) {
                      EXPECT_EQ("Enter Building Name", dialog->GetTitle());
                      // The outer spaces have to survive; a prompter that trimmed its input would
                      // return "Annex Hall".
                      dialog->SetValue("  Annex Hall ");
                      return wxID_OK;
                  }));
    EXPECT_TRUE(ok);
    EXPECT_EQ("  Annex Hall ", answer) << "used as typed";
    // Starts with the first entry still in answer: a cancelled dialog must leave it alone, so
    // false is the caller's only sign of a cancel.
    wxTEST_DIALOG(ok = prompter.EnterText(nullptr, "Enter Building Name",
                                          "Enter the Building's Name", "", answer),
                  AnswerModal<wxTextEntryDialog>([](wxTextEntryDialog*) { return wxID_CANCEL; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ("  Annex Hall ", answer);
}

// The dialog is answered through the testing hook, without GTK running it, so what the
// operator would choose cannot be read back here; the commands' tests script whole answers.
TEST(WxPrompter, FileDialogsAreBuiltFromTheRequest) {
    WxPrompter prompter;
    const std::string folder = testenv::Root();
    FileRequest request;
    request.message = "Export Team stats to a CSV/Txt/Html";
    request.folder = folder;
    request.fileName = "TeamStats";
    request.wildcard = "CSV (*.csv)|*.csv|Html (*.html)|*.html|Txt (*.txt)|*.txt";
    struct Case {
        FileRequest::Kind kind;
        long style;
    } cases[] = {{FileRequest::kOpen, wxFD_OPEN},
                 {FileRequest::kOpenMany, wxFD_OPEN | wxFD_MULTIPLE},
                 {FileRequest::kSave, wxFD_SAVE}};
    for (const Case& c : cases) {
        request.kind = c.kind;
        FileAnswer answer;
        // Preset to true, so that the false expected below has to come from ChooseFile's result
        // and not from a default.
        answer.chosen = true;
        wxTEST_DIALOG(answer = prompter.ChooseFile(nullptr, request),
                      AnswerModal<wxFileDialog>([&](wxFileDialog* dialog) {
                          // The mask drops the general window flags and keeps the four under test.
                          // As wxFD_OVERWRITE_PROMPT is among them, a save dialog that asked for
                          // it would fail here.
                          EXPECT_EQ(c.style, dialog->GetWindowStyle() &
                                                 (wxFD_OPEN | wxFD_SAVE | wxFD_MULTIPLE |
                                                  wxFD_OVERWRITE_PROMPT));
                          EXPECT_EQ("Export Team stats to a CSV/Txt/Html", dialog->GetMessage());
                          EXPECT_EQ(request.wildcard, dialog->GetWildcard().utf8_string());
                          EXPECT_EQ(folder, dialog->GetDirectory().utf8_string());
                          // With wxFD_MULTIPLE the toolkit reports names through GetFilenames, so
                          // the single name is checked for the other kinds only.
                          if (!(c.style & wxFD_MULTIPLE)) {
                              EXPECT_EQ("TeamStats", dialog->GetFilename());
                          }
                          return wxID_CANCEL;
                      }));
        EXPECT_FALSE(answer.chosen) << c.style;
    }
}

}  // namespace

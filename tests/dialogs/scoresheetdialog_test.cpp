/*
 * Drives the score-sheet window and the dialogs it opens (backup fix, sign-off, print, preview,
 * export) against a test model, a controller and a scratch database. The fixture seeds nine
 * answered questions; the tests press buttons by id and compare the model's scores and events with
 * rows of the quiz table. A click that opens a modal dialog does not return until that dialog
 * ends, so the answers are prepared first, either queued with CallAfter or handed to
 * wxTEST_DIALOG. The controller is published through the global gController, which has to be
 * cleared again before the fixture goes away.
 */
#include "dialogs/scoresheetdialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/generic/prntdlgg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/prntbase.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controller/nazarenecontroller.h"
#include "dialogs/exportdialog.h"
#include "dialogs/roomtestsupport.h"
#include "dialogs/scorebackupfixdialog.h"
#include "dialogs/scoresheetcanvas.h"
#include "dialogs/signdialog.h"
#include "platform/runprogram.h"
#include "support/scoreevent.h"
#include "testlib/modalanswer.h"
#include "testlib/postscriptprinting.h"
#include "testlib/scopeddatabase.h"
#include "testlib/scopedsettings.h"
#include "testlib/screenshot.h"
#include "testlib/testenvironment.h"
#include "testlib/testfiles.h"
#include "views/genericview.h"
#include "views/tournamentview.h"

namespace {

using roomtest::Click;
using testenv::AcceptPrintDialog;
using testenv::AnswerModal;
using testenv::UsePostScriptPrinting;

// The SQL strings in the tests spell this number out as "tdrri = 5", so the constant and the
// queries have to change together.
constexpr int kGame = 5;

// Goes through UTF-8 so that the result does not depend on the locale the tests run in.
std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

// "<code> <team> <name>" of every event of a question, in table order.
std::vector<std::string> EventsOf(int question) {
    std::vector<std::string> found;
    for (int slot = 0; slot < gModel->GetEventCount(); ++slot) {
        const ScoreEvent* event = gModel->GetEvent(slot);
        if (event == nullptr || event->getQuestion() != question) continue;
        // An event with an empty name keeps the blank before it: team 1 signing off with no
        // initials gives "SO 1 " with a trailing space, and the expected lists have to be written
        // that way.
        found.push_back(event->getEventCode() + " " + std::to_string(event->getTeam()) + " " +
                        event->getName());
    }
    return found;
}

// The modal dialog of type T that is open now; null when there is none.
template <class T>
T* OpenModal() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(window);
        // The IsModal test passes over a dialog of the same type that has merely been constructed;
        // the first modal match in the list of top-level windows wins.
        if (dialog != nullptr && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

// Game 5 of three teams, "Eagles", "Hawks" and "Owls" with quizzers "<team> <seat + 1>", on a
// scratch database; question q (1..9) is answered correctly by team (q % 3), seat (q % 5).
// scoresAt6 holds the teams' scores after question 6.
class ScoreSheetDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        gController = &controller_;
        // If the insert fails, gtest skips the test body but still runs TearDown, so the global
        // set just above is cleared in that case too.
        ASSERT_TRUE(database_.InsertGame(kGame, "Spring Rally", "Senior", "Room 7", "3"));
        model_.SetTdrri(kGame);
        // The names are added while question 1 is current. That makes them the set-up of question
        // 1, which the backup fix has to keep even when it removes everything from question 1 on.
        model_.SetCurrentQuestion(1);
        const char* teams[] = {"Eagles", "Hawks", "Owls"};
        for (int team = 0; team < 3; ++team) {
            model_.AddNamedEvent(teams[team], team, team, kEventTeamName);
            for (int seat = 0; seat < 5; ++seat) {
                model_.AddNamedEvent(std::string(teams[team]) + " " + std::to_string(seat + 1),
                                     team, seat, kEventQuizzerName);
            }
        }
        for (int question = 1; question <= 9; ++question) {
            model_.SetCurrentQuestion(question);
            // Question 7, for example, goes to team 1 (7 % 3), seat 2 (7 % 5). Over the nine
            // questions every team gets three correct answers.
            model_.AddSeatEvent(question % 3, question % 5, kEventTossUpCorrect);
            if (question == 6) {
                // Scores are computed before they are read, and the snapshot is taken before
                // question 7 exists. With two correct answers per team at this point, it is the
                // controller's own result that the backup fix must reproduce, not a hand-written
                // number.
                controller_.RescoreAndShow(0);
                for (int team = 0; team < 3; ++team)
                    scoresAt6_.push_back(model_.GetTeamScore(team));
            }
        }
        controller_.RescoreAndShow(0);
    }
    // The controller is a member and is destroyed after TearDown, so the global must let go of it
    // here.
    void TearDown() override { gController = nullptr; }

    std::vector<int> Scores() {
        std::vector<int> scores;
        for (int team = 0; team < 3; ++team) scores.push_back(model_.GetTeamScore(team));
        return scores;
    }

    // Members are built in this order and destroyed in reverse, so the settings and the database
    // outlive the model and the controller.
    testenv::ScopedConfig settings_{"[RallyHall]\nMainView=Nazarene\n"};
    testenv::ScopedDatabase database_;
    roomtest::RoomModel model_;
    NazareneController controller_;
    std::vector<int> scoresAt6_;
};

TEST(ScoreSheetCanvas, SizeFollowsTheRoomWindowsWidth) {
    // The rows sit on both sides of every step, and the upper bounds are inclusive: 1024 still
    // gives 1280x1024, while 1025 gives 1600x1200. Width 0 counts as the smallest range, and
    // anything past 1280 wraps to 640x480 instead of growing further.
    const struct {
        int roomWidth;
        wxSize canvas;
    } cases[] = {{0, {800, 600}},      {640, {800, 600}},    {641, {1024, 768}},
                 {800, {1024, 768}},   {801, {1280, 1024}},  {1024, {1280, 1024}},
                 {1025, {1600, 1200}}, {1280, {1600, 1200}}, {1281, {640, 480}},
                 {1300, {640, 480}}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.canvas, ScoreSheetCanvas::SizeFor(c.roomWidth)) << c.roomWidth;
    }
}

TEST_F(ScoreSheetDialogTest, BuildsTheWindowAroundACanvasSizedFromTheRoomWindow) {
    GenericView room(6700, "RallyHall", wxPoint(10, 10), wxSize(600, 400));
    // The width inside the frame decides. 1024 gives the 1280x1024 expected below, whereas the 600
    // passed to the constructor would have given 800x600.
    room.SetClientSize(1024, 500);
    gMainView = &room;
    {
        ScoreSheetDialog dialog(&room, wxID_ANY, "RallyHall Score Sheets");
        EXPECT_EQ(wxSize(1280, 1024), dialog.GetCanvas()->GetMinSize());
        int step = 0;
        // With a step of 10 pixels, the 11000 by 8500 virtual area comes to 1100 by 850 scroll
        // units.
        dialog.GetCanvas()->GetScrollPixelsPerUnit(&step, nullptr);
        EXPECT_EQ(10, step);
        EXPECT_EQ(wxSize(11000, 8500), dialog.GetCanvas()->GetVirtualSize());
        const struct {
            int id;
            const char* label;
        } buttons[] = {{7020, "Fix"},
                       {7021, "Print"},
                       {5100, "OK"},
                       {7023, "Export/Import"},
                       {7024, "Sign/Initial"}};
        for (const auto& b : buttons) {
            wxWindow* button = dialog.FindWindow(b.id);
            ASSERT_NE(nullptr, button) << b.id;
            EXPECT_EQ(b.label, Text(button->GetLabel()));
        }
        EXPECT_EQ(nullptr, dialog.FindWindow(ScoreSheetDialog::kPreviewId));
    }
    // Without a room window the next dialog must come out at 800x600, the size SizeFor gives for
    // width 0. Clearing the global also keeps it from pointing at a local frame once the test
    // returns.
    gMainView = nullptr;

    ScoreSheetDialog small(nullptr, wxID_ANY, "RallyHall Score Sheets");
    EXPECT_EQ(wxSize(800, 600), small.GetCanvas()->GetMinSize());
    EXPECT_FALSE(testenv::SaveScreenshot(&small, "scoresheetdialog").empty());
    // Taken off the screen again so that ShowModal starts from a hidden window.
    small.Hide();

    // OK ends the window with 5100, its close box with the toolkit's cancel code.
    wxTheApp->CallAfter([&] { Click(&small, ScoreSheetDialog::kOkId); });
    EXPECT_EQ(5100, small.ShowModal());
    // Ending a modal run hides the dialog but does not destroy it, so the same object can be run a
    // second time.
    wxTheApp->CallAfter([&] { small.Close(); });
    EXPECT_EQ(wxID_CANCEL, small.ShowModal());
}

// The backup fix from the score-sheet window: the spin offers the questions before the current
// one (clamped to 1 at question 1), each removal marks the events of that question and later
// deleted, keeps the set-up of question 1, rescoring gives the earlier scores, and the spin
// steps back.
TEST_F(ScoreSheetDialogTest, BackupFixMarksLaterEventsDeletedAndRescores) {
    // Nine questions are answered, so number 10 is current. The spin's expected maximum of 9 below
    // follows from this.
    ASSERT_EQ(10, model_.GetCurrentQuestion());
    ScoreSheetDialog sheet(nullptr, wxID_ANY, "RallyHall Score Sheets");
    std::vector<std::string> messages;
    std::vector<int> spinAfter;
    int spinMin = 0, spinMax = 0, spinStart = 0;
    // Stands in for the operator at a message box: it notes the caption and text, and the id it
    // returns is the answer that the code under test receives.
    auto message = [&](wxMessageDialog* box) {
        messages.push_back(Text(box->GetCaption()) + ": " + Text(box->GetMessage()));
        return wxID_OK;
    };
    // This dialog has to be really open so that its spin and buttons can be worked, so the steps
    // are queued to run inside its modal loop. The message box nested in it only needs an answer
    // and goes through wxTEST_DIALOG.
    wxTheApp->CallAfter([&] {
        auto* fix = OpenModal<ScoreBackupFixDialog>();
        ASSERT_NE(nullptr, fix);
        EXPECT_EQ("Backup Fix", Text(fix->GetTitle()));
        spinMin = fix->GetSpin()->GetMin();
        spinMax = fix->GetSpin()->GetMax();
        spinStart = fix->GetSpin()->GetValue();
        fix->GetSpin()->SetValue(7);
        wxTEST_DIALOG(Click(fix, ScoreBackupFixDialog::kRemoveQuestionsId),
                      AnswerModal<wxMessageDialog>(message));
        spinAfter.push_back(fix->GetSpin()->GetValue());
        Click(fix, ScoreBackupFixDialog::kDoneId);
    });
    Click(&sheet, ScoreSheetDialog::kFixId);

    EXPECT_EQ(1, spinMin);
    EXPECT_EQ(9, spinMax);
    EXPECT_EQ(9, spinStart);
    EXPECT_EQ(std::vector<std::string>{"Fixing ScoreSheet: All questions >= 7 were deleted."},
              messages);
    // Removing from 7 leaves questions 1 to 6: the spin drops to 6, the scores match the snapshot
    // taken after question 6, and question 7 becomes current again.
    EXPECT_EQ(std::vector<int>{6}, spinAfter);
    EXPECT_EQ(scoresAt6_, Scores());
    EXPECT_EQ(7, model_.GetCurrentQuestion());
    // The rows are not taken out of the table. Their event code becomes DE, while the neighbouring
    // question 6 keeps its TC row, which pins the lower edge of the removal.
    EXPECT_EQ((std::vector<std::string>{"7|DE", "8|DE", "9|DE"}),
              database_.Rows("select question, event from quiz where tdrri = 5 and question >= 7 "
                             "order by question"));
    EXPECT_EQ((std::vector<std::string>{"6|TC"}),
              database_.Rows("select question, event from quiz where tdrri = 5 and question = 6"));

    // From 1: only the set-up of question 1 stays; at question 1 the spin offers 1 alone.
    wxTheApp->CallAfter([&] {
        auto* fix = OpenModal<ScoreBackupFixDialog>();
        ASSERT_NE(nullptr, fix);
        fix->GetSpin()->SetValue(1);
        wxTEST_DIALOG(Click(fix, ScoreBackupFixDialog::kRemoveQuestionsId),
                      AnswerModal<wxMessageDialog>(message));
        spinAfter.push_back(fix->GetSpin()->GetValue());
        Click(fix, ScoreBackupFixDialog::kDoneId);
    });
    Click(&sheet, ScoreSheetDialog::kFixId);
    EXPECT_EQ("Fixing ScoreSheet: All questions >= 1 were deleted.", messages.back());
    // One step back from 1 would be 0, but the spin's minimum holds it at 1.
    EXPECT_EQ(1, spinAfter.back());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Scores());
    // The query names three codes because question 1 also holds the quizzer names. "distinct"
    // folds the three team-name rows into one, descending order puts TN before DE, and the absence
    // of TC shows that the answer was marked deleted.
    EXPECT_EQ((std::vector<std::string>{"1|TN", "1|DE"}),
              database_.Rows("select distinct question, event from quiz where tdrri = 5 and "
                             "question = 1 and event in ('TN', 'DE', 'TC') order by event desc"));
    EXPECT_EQ("Eagles 1", model_.GetQuizzerName(0, 0));

    model_.SetCurrentQuestion(1);
    ScoreBackupFixDialog first(nullptr, wxID_ANY, "Backup Fix");
    EXPECT_EQ(1, first.GetSpin()->GetMin());
    EXPECT_EQ(1, first.GetSpin()->GetMax());
    EXPECT_EQ(1, first.GetSpin()->GetValue());
    // Done ends it with 5100.
    wxTheApp->CallAfter([&] { Click(&first, ScoreBackupFixDialog::kDoneId); });
    EXPECT_EQ(5100, first.ShowModal());
}

// Sign-off from the score-sheet window: one "SO" per team, then 97, 98 and 99, empty initials
// included; the next opening shows them; the close box writes nothing.
TEST_F(ScoreSheetDialogTest, SignOffWritesOneEventPerTeamThenTheOfficials) {
    ScoreSheetDialog sheet(nullptr, wxID_ANY, "RallyHall Score Sheets");
    // Read before signing, so that the events are looked up under the question that was current
    // when they were written.
    const int question = model_.GetCurrentQuestion();
    std::string title;
    wxTheApp->CallAfter([&] {
        auto* sign = OpenModal<SignDialog>();
        ASSERT_NE(nullptr, sign);
        title = Text(sign->GetTitle());
        EXPECT_EQ(nullptr, sign->GetParent());
        // Three teams play, so indexes 0 to 2 have a field and 3 gives null.
        EXPECT_EQ(nullptr, sign->GetTeamText(3));
        sign->GetTeamText(0)->SetValue("EA");
        sign->GetTeamText(1)->SetValue("");
        sign->GetTeamText(2)->SetValue("OW");
        sign->GetQuizMasterText()->SetValue("QM");
        sign->GetContentJudgeText()->SetValue("CJ");
        sign->GetScoreKeeperText()->SetValue("SK");
        Click(sign, SignDialog::kOkId);
    });
    Click(&sheet, ScoreSheetDialog::kSignId);
    EXPECT_EQ("RallyHall What a Game!", title);
    // The officials use the team column as well: 97 holds the quizmaster, 98 the content judge and
    // 99 the scorekeeper. Team 1 left its field empty and still gets an event.
    EXPECT_EQ((std::vector<std::string>{"SO 0 EA", "SO 1 ", "SO 2 OW", "SO 97 QM", "SO 98 CJ",
                                        "SO 99 SK"}),
              EventsOf(question));
    EXPECT_EQ("EA", model_.GetTeamInitials(0));
    EXPECT_EQ("SK", model_.GetScoreKeeperInitials());
    // Sorting by eventnum rather than by team makes this a check of the order of writing.
    EXPECT_EQ((std::vector<std::string>{"0|EA", "1|", "2|OW", "97|QM", "98|CJ", "99|SK"}),
              database_.Rows("select team, name from quiz where tdrri = 5 and event = 'SO' "
                             "order by eventnum"));

    // Opened again it shows them; closed by its close box it writes nothing.
    SignDialog again(nullptr, wxID_ANY, "RallyHall What a Game!");
    EXPECT_EQ("EA", Text(again.GetTeamText(0)->GetValue()));
    EXPECT_EQ("OW", Text(again.GetTeamText(2)->GetValue()));
    EXPECT_EQ("CJ", Text(again.GetContentJudgeText()->GetValue()));
    wxTheApp->CallAfter([&] { again.Close(); });
    EXPECT_EQ(wxID_CANCEL, again.ShowModal());
    // Three teams and three officials from the first sign-off; closing the second dialog must not
    // add to these six.
    EXPECT_EQ(6u, EventsOf(question).size());
}

// An "&" in a team's name is shown, not taken for a mnemonic mark.
TEST_F(ScoreSheetDialogTest, SignOffShowsTeamNamesAsTheyAre) {
    model_.SetTeamName(1, "Saints & Sinners");
    SignDialog sign(nullptr, wxID_ANY, "RallyHall What a Game!");
    EXPECT_TRUE(roomtest::ShowsText(&sign, "Saints & Sinners"));
    EXPECT_TRUE(roomtest::ShowsText(&sign, "Eagles"));
    EXPECT_FALSE(testenv::SaveScreenshot(&sign, "signdialog_ampersand").empty());
}

// Printing goes to a PostScript file without a printer; landscape and Letter are forced before
// each print, the rest of what the print dialog chose stays for the next print of the same
// window, and a new window starts from the defaults. The page becomes a PNG.
TEST_F(ScoreSheetDialogTest, PrintsToAFileAndKeepsThePrintDialogsChoices) {
    UsePostScriptPrinting();
    const std::string folder = testenv::Root();
    const std::string ps = folder + "/scoresheet.ps";
    // A file left by an earlier run would otherwise satisfy the checks even if nothing were
    // printed.
    std::remove(ps.c_str());
    ScoreSheetDialog sheet(nullptr, wxID_ANY, "RallyHall Score Sheets");
    // These choices are made after the window exists because constructing one puts the shared
    // print data back to its defaults, as the end of this test shows.
    ScoreSheetDialog::CurrentPrintData().SetPrintMode(wxPRINT_MODE_FILE);
    ScoreSheetDialog::CurrentPrintData().SetFilename(ps);
    // Deliberately wrong, so that finding landscape in the dialog and in the file proves that
    // printing forces it.
    ScoreSheetDialog::CurrentPrintData().SetOrientation(wxPORTRAIT);

    std::vector<std::string> seen;
    // What the print dialog starts from; the user then prints two copies to the file.
    auto choose = [&](wxGenericPrintDialog* dialog) {
        const wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        // Recorded before the dialog is accepted, so an entry shows what the print code offered,
        // not what the answer changed.
        seen.push_back(
            std::string(data.GetOrientation() == wxLANDSCAPE ? "landscape" : "portrait") +
            (data.GetPaperId() == wxPAPER_LETTER ? " letter" : " other") + " copies " +
            std::to_string(dialog->GetPrintDialogData().GetNoCopies()));
        return AcceptPrintDialog(dialog, 2);
    };
    wxTEST_DIALOG(Click(&sheet, ScoreSheetDialog::kPrintId),
                  AnswerModal<wxGenericPrintDialog>(choose));
    const std::string page = testenv::ReadFile(ps);
    ASSERT_FALSE(page.empty());
    EXPECT_NE(std::string::npos, page.find("%!PS-Adobe"));
    EXPECT_NE(std::string::npos, page.find("Score Sheet"));
    EXPECT_NE(std::string::npos, page.find("Eagles 1"));
    EXPECT_NE(std::string::npos, page.find("%%Orientation: Landscape"));
    EXPECT_NE(std::string::npos, page.find("%%DocumentPaperSizes: Letter"));
    EXPECT_EQ(2, ScoreSheetDialog::CurrentPrintData().GetNoCopies());

    // Both values are spoiled again between the prints. The second dialog must still start with
    // landscape and Letter, but with the 2 copies chosen the first time.
    ScoreSheetDialog::CurrentPrintData().SetOrientation(wxPORTRAIT);
    ScoreSheetDialog::CurrentPrintData().SetPaperId(wxPAPER_A4);
    wxTEST_DIALOG(Click(&sheet, ScoreSheetDialog::kPrintId),
                  AnswerModal<wxGenericPrintDialog>(choose));
    EXPECT_EQ((std::vector<std::string>{"landscape letter copies 1", "landscape letter copies 2"}),
              seen);

    // Merely constructing another window is enough to reset the copies to 1 and drop the file
    // name.
    ScoreSheetDialog fresh(nullptr, wxID_ANY, "RallyHall Score Sheets");
    EXPECT_EQ(1, ScoreSheetDialog::CurrentPrintData().GetNoCopies());
    EXPECT_TRUE(ScoreSheetDialog::CurrentPrintData().GetFilename().empty());

    // The printed page as a picture.
    wxFileName::Mkdir(RH_BINARY_DIR "/screenshots", 0755, wxPATH_MKDIR_FULL);
    const std::string png = std::string(RH_BINARY_DIR) + "/screenshots/scoresheet-print.png";
    // -dBATCH and -dNOPAUSE make Ghostscript run through and exit instead of waiting for input,
    // which would hang the test. At -r72 one pixel stands for one PostScript point.
    EXPECT_EQ(0, RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                             "-r72", "-sOutputFile=" + png, ps}));
    EXPECT_FALSE(testenv::ReadFile(png).empty());
}

TEST_F(ScoreSheetDialogTest, CancelledAndFailedPrintsSaySo) {
    UsePostScriptPrinting();
    ScoreSheetDialog sheet(nullptr, wxID_ANY, "RallyHall Score Sheets");
    ScoreSheetDialog::CurrentPrintData().SetPrintMode(wxPRINT_MODE_FILE);
    std::vector<std::string> messages;
    auto message = [&](wxMessageDialog* box) {
        messages.push_back(Text(box->GetCaption()) + ": " + Text(box->GetMessage()));
        return wxID_OK;
    };
    // The expected dialogs are listed in the order they must appear: first the print dialog, which
    // is cancelled, then the message about it.
    wxTEST_DIALOG(
        Click(&sheet, ScoreSheetDialog::kPrintId),
        AnswerModal<wxGenericPrintDialog>([](wxGenericPrintDialog*) { return wxID_CANCEL; }),
        AnswerModal<wxMessageDialog>(message));

    // A file that cannot be written.
    ScoreSheetDialog::CurrentPrintData().SetFilename(testenv::Root() + "/missing/folder/x.ps");
    wxTEST_DIALOG(Click(&sheet, ScoreSheetDialog::kPrintId),
                  AnswerModal<wxGenericPrintDialog>(
                      [](wxGenericPrintDialog* dialog) { return AcceptPrintDialog(dialog, 1); }),
                  AnswerModal<wxMessageDialog>(message));
    EXPECT_EQ((std::vector<std::string>{
                  "Printing: You canceled printing",
                  "Printing: There was a problem printing.\nPerhaps your current printer is not "
                  "set correctly?"}),
              messages);
}

TEST_F(ScoreSheetDialogTest, ExportImportOpensTheExportWizardOverTheWindow) {
    ScoreSheetDialog sheet(nullptr, wxID_ANY, "RallyHall Score Sheets");
    std::string title;
    wxWindow* parent = nullptr;
    // The title and the parent are copied out while the wizard exists; the checks run after it is
    // gone.
    wxTEST_DIALOG(Click(&sheet, ScoreSheetDialog::kExportImportId),
                  AnswerModal<ExportDialog>([&](ExportDialog* dialog) {
                      title = Text(dialog->GetTitle());
                      parent = dialog->GetParent();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ("RallyHall Export", title);
    EXPECT_EQ(&sheet, parent);
}

// The tournament office's score sheets open over the tournament window, with its size.
TEST_F(ScoreSheetDialogTest, TheOfficeOpensTheWindowOverItself) {
    auto* office = new TournamentView(nullptr, wxID_ANY, "RallyHall Server : (default)",
                                      wxPoint(20, 30), wxSize(700, 500), 200);
    std::string title;
    wxWindow* parent = nullptr;
    wxTheApp->CallAfter([&] {
        auto* sheet = OpenModal<ScoreSheetDialog>();
        ASSERT_NE(nullptr, sheet);
        title = Text(sheet->GetTitle());
        parent = sheet->GetParent();
        sheet->Close();
    });
    EXPECT_EQ(kScoreSheetCancel, office->ShowScoreSheet());
    EXPECT_EQ("RallyHall Score Sheets", title);
    EXPECT_EQ(office, parent);
    delete gMainView;
    delete office;
}

// The print preview that a preview frame shows.
struct PreviewOfFrame : wxPreviewFrame {
    static wxPrintPreviewBase* Get(wxPreviewFrame* frame) {
        // The member is protected in wxPreviewFrame, so it can be named only through a derived
        // class. The expression still has the base class's pointer-to-member type, so it applies
        // to any preview frame without casting the frame to this struct.
        wxPrintPreviewBase* wxPreviewFrame::*member = &PreviewOfFrame::m_printPreview;
        return frame->*member;
    }
};

TEST_F(ScoreSheetDialogTest, PreviewOpensAFrameOfItsOwn) {
    UsePostScriptPrinting();
    ScoreSheetDialog sheet(nullptr, wxID_ANY, "RallyHall Score Sheets");
    // No control has the preview's id: only a command reaches it.
    wxCommandEvent command(wxEVT_BUTTON, ScoreSheetDialog::kPreviewId);
    sheet.ProcessWindowEvent(command);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window)) preview = frame;
    }
    ASSERT_NE(nullptr, preview);
    EXPECT_EQ("ScoreSheet Preview", Text(preview->GetTitle()));
    EXPECT_FALSE(testenv::SaveScreenshot(preview, "scoresheet-preview").empty());

    // Its one page as its canvas paints it, kept apart from whatever else is on the screen.
    wxPrintPreviewBase* pages = PreviewOfFrame::Get(preview);
    ASSERT_NE(nullptr, pages);
    EXPECT_EQ(1, pages->GetMaxPage());
    wxPreviewCanvas* canvas = pages->GetCanvas();
    wxBitmap bitmap(canvas->GetClientSize(), 24);
    {
        // The inner scope ends the memory DC before the bitmap is converted, because a bitmap
        // should not be read while it is still selected into a DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxLIGHT_GREY_BRUSH);
        dc.Clear();
        // The empty sheet goes down first and the page content on top of it; the other way round
        // the blank page would cover the content.
        EXPECT_TRUE(pages->DrawBlankPage(canvas, dc));
        EXPECT_TRUE(pages->PaintPage(canvas, dc));
    }
    // Saving as PNG needs a registered handler. The check avoids adding a second one when another
    // test has already done so; wxImage owns the handler afterwards.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
        RH_BINARY_DIR "/screenshots/scoresheet-preview-page.png", wxBITMAP_TYPE_PNG));
    // Closed as its close box does, which also lets the other windows take input again.
    preview->Close(true);
    testenv::LetWindowsPaint();
}

}  // namespace

/*
 * Shows the score sheet on a canvas above a row of buttons and runs the dialogs and print jobs
 * behind them. The handlers for fixing, signing and printing block until their work is over and
 * then refresh the canvas, which draws the sheet afresh at each paint. The print settings live in
 * one file-level record that the constructor replaces and CurrentPrintData hands out. The preview
 * differs: its frame is modeless and outlives the handler that made it.
 */
#include "dialogs/scoresheetdialog.h"

#include <wx/button.h>
#include <wx/cmndata.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>

#include <memory>

#include "dialogs/exportdialog.h"
#include "dialogs/scorebackupfixdialog.h"
#include "dialogs/scoresheetcanvas.h"
#include "dialogs/signdialog.h"
#include "utils/closeonescape.h"
#include "utils/printrun.h"
#include "views/genericview.h"
#include "views/scoresheetprintout.h"
#include "weblib/logger.h"

namespace {

// Shared by all windows of this class and empty until the first one is built or CurrentPrintData
// is called.
std::unique_ptr<wxPrintData> gPrintData;

}  // namespace

wxBEGIN_EVENT_TABLE(ScoreSheetDialog, wxDialog)
    EVT_SIZE(ScoreSheetDialog::OnSize)
    EVT_BUTTON(ScoreSheetDialog::kOkId, ScoreSheetDialog::OnOK)
    EVT_BUTTON(ScoreSheetDialog::kSignId, ScoreSheetDialog::OnSign)
    EVT_BUTTON(ScoreSheetDialog::kFixId, ScoreSheetDialog::OnBackupFix)
    EVT_BUTTON(ScoreSheetDialog::kPrintId, ScoreSheetDialog::OnPrint)
    EVT_BUTTON(ScoreSheetDialog::kPreviewId, ScoreSheetDialog::OnPreview)
    EVT_BUTTON(ScoreSheetDialog::kExportImportId, ScoreSheetDialog::OnExportImport)
wxEND_EVENT_TABLE()

ScoreSheetDialog::ScoreSheetDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    // Replacing the record destroys the old one, so a reference kept from CurrentPrintData must
    // not be used after another window is built.
    gPrintData = std::make_unique<wxPrintData>();

    auto* top = new wxBoxSizer(wxVERTICAL);
    canvas = new ScoreSheetCanvas(this);
    top->Add(canvas, 1, wxEXPAND | wxALL, 5);
    // The virtual area is 1100 steps of 10 pixels by 850 steps of 10, that is 11000 by 8500
    // pixels.
    canvas->SetScrollbars(kScrollStep, kScrollStep, kScrollUnitsX, kScrollUnitsY, 0, 0);
    canvas->Show();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int id;
        const char* label;
    } row[] = {{kFixId, "Fix"},
               {kPrintId, "Print"},
               {kOkId, "OK"},
               {kExportImportId, "Export/Import"},
               {kSignId, "Sign/Initial"}};
    for (const auto& button : row) {
        buttons->Add(new wxButton(this, button.id, button.label), 1, wxALL, 5);
    }
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // The close box and Escape cancel; neither stands for a button of the dialog.
    SetEscapeId(wxID_CANCEL);
    CloseOnEscape(*this);
    SetSizer(top);
    // Fit takes its size from the canvas's initial size plus the buttons; the size hints then keep
    // the user from shrinking the window below that.
    top->Fit(this);
    top->SetSizeHints(this);
    Centre(wxBOTH);
}

ScoreSheetDialog::~ScoreSheetDialog() = default;

wxPrintData& ScoreSheetDialog::CurrentPrintData() {
    // Covers a call made before any score-sheet window was built.
    if (!gPrintData) gPrintData = std::make_unique<wxPrintData>();
    return *gPrintData;
}

void ScoreSheetDialog::OnSize(wxSizeEvent& event) {
    Layout();
    // Skipping the event lets the base class handle the size change too.
    event.Skip();
}

void ScoreSheetDialog::OnOK(wxCommandEvent& event) { EndModal(kOkId); }

void ScoreSheetDialog::OnBackupFix(wxCommandEvent& event) {
    ScoreBackupFixDialog dialog(this, wxID_ANY, "Backup Fix");
    dialog.ShowModal();
    // The fix may have deleted events that are still drawn on the sheet.
    canvas->Refresh(true);
}

void ScoreSheetDialog::OnSign(wxCommandEvent& event) {
    SignDialog dialog(nullptr, wxID_ANY, "RallyHall What a Game!");
    dialog.ShowModal();
    canvas->Refresh();
}

void ScoreSheetDialog::OnExportImport(wxCommandEvent& event) {
    ExportDialog dialog(this, wxID_ANY, "RallyHall Export");
    dialog.ShowModal();
}

void ScoreSheetDialog::OnPrint(wxCommandEvent& event) {
    {
        ScoreSheetPrintOut printOut("ScoreSheet");
        // The print routine works on the shared record itself, so the user's choices are there for
        // the next print. A failure is logged and shown; a cancelled job is only shown.
        switch (PrintOnLetterLandscape(this, printOut, CurrentPrintData())) {
            case PrintOutcome::Printed:
                break;
            case PrintOutcome::Failed:
                LogError("Score sheet printing failed");
                wxMessageBox(kPrintProblemMessage, "Printing", wxOK);
                break;
            case PrintOutcome::Cancelled:
                wxMessageBox(kPrintCancelledMessage, "Printing", wxOK);
                break;
        }
    }
    canvas->Refresh();
}

void ScoreSheetDialog::OnPreview(wxCommandEvent& event) {
    // The preview owns the printout. The null second printout leaves the preview without a print
    // function, and the cast picks one of two constructors that a bare nullptr would leave
    // ambiguous.
    auto* preview = new wxPrintPreview(new ScoreSheetPrintOut("ScoreSheet Printout"), nullptr,
                                       static_cast<wxPrintDialogData*>(nullptr));
    if (!preview->IsOk()) {
        // No frame has taken the preview over yet, so it must be deleted here; its printout goes
        // with it.
        delete preview;
        wxMessageBox(
            "There was a problem previewing.\nPerhaps your current printer is not set "
            "correctly?",
            "Previewing", wxOK);
        return;
    }
    auto* frame = new wxPreviewFrame(preview, gMainView, "ScoreSheet Preview", wxPoint(100, 100),
                                     wxSize(600, 650), wxDEFAULT_FRAME_STYLE, "frame");
    frame->Centre(wxBOTH);
    // The frame must be initialized before it is shown, as this creates its canvas and control
    // bar.
    frame->Initialize();
    frame->Show();
}

// The tournament window's printing of the standings page and its print preview.

#include <wx/msgdlg.h>
#include <wx/print.h>

#include "utils/printrun.h"
#include "utils/prompter.h"
#include "views/tournamentview.h"
#include "views/tournamentviewprintout.h"

// Only a failed or cancelled print is answered with a box. The printout lives on the stack, so
// printing must be done with it when PrintOnLetterLandscape returns.
void TournamentView::OnPrint(wxCommandEvent& event) {
    TournamentViewPrintOut printout("Printout");
    switch (PrintOnLetterLandscape(this, printout, printData_)) {
        case PrintOutcome::Printed:
            return;
        case PrintOutcome::Failed:
            CurrentPrompter().ShowMessage(this, kPrintProblemMessage, "Printing", wxOK);
            return;
        case PrintOutcome::Cancelled:
            CurrentPrompter().ShowMessage(this, kPrintCancelledMessage, "Printing", wxOK);
            return;
    }
}

// Two printouts are needed, one to show and one to print from the preview. wxPrintPreview owns
// both and the frame owns the preview, so nothing is deleted here.
void TournamentView::OnPrintPreview(wxCommandEvent& event) {
    auto* preview = new wxPrintPreview(new TournamentViewPrintOut("TournamentView Printout"),
                                       new TournamentViewPrintOut("TournamentView Printout"));
    auto* frame = new wxPreviewFrame(preview, this, "RallyHall Print Preview", wxPoint(100, 100),
                                     wxSize(600, 650), wxDEFAULT_FRAME_STYLE, "frame");
    frame->Centre(wxBOTH);
    // Builds the frame's canvas and control bar, so it must come before Show.
    frame->Initialize();
    frame->Show();
}

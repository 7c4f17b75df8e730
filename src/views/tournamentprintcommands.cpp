// The tournament window's printing of the standings page and its print preview.

#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include "utils/prompter.h"
#include "views/tournamentview.h"
#include "views/tournamentviewprintout.h"

void TournamentView::OnPrint(wxCommandEvent& event) {
    printData_.SetOrientation(wxLANDSCAPE);
    printData_.SetPaperId(wxPAPER_LETTER);
    wxPrintDialogData dialogData(printData_);
    wxPrinter printer(&dialogData);
    TournamentViewPrintOut printout("Printout");
    if (printer.Print(this, &printout, true)) {
        printData_ = printer.GetPrintDialogData().GetPrintData();
        return;
    }
    if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
        CurrentPrompter().ShowMessage(
            nullptr,
            "There was a problem printing.\nPerhaps your current printer is not set correctly?",
            "Printing", wxOK);
    } else {
        CurrentPrompter().ShowMessage(nullptr, "You canceled printing", "Printing", wxOK);
    }
}

void TournamentView::OnPrintPreview(wxCommandEvent& event) {
    auto* preview = new wxPrintPreview(new TournamentViewPrintOut("TournamentView Printout"),
                                       new TournamentViewPrintOut("TournamentView Printout"));
    auto* frame = new wxPreviewFrame(preview, this, "RallyHall Print Preview", wxPoint(100, 100),
                                     wxSize(600, 650), wxDEFAULT_FRAME_STYLE, "frame");
    frame->Centre(wxBOTH);
    frame->Initialize();
    frame->Show();
}

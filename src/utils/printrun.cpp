#include "utils/printrun.h"

#include <wx/cmndata.h>
#include <wx/log.h>
#include <wx/print.h>

PrintOutcome PrintOnLetterLandscape(wxWindow* parent, wxPrintout& printOut,
                                    wxPrintData& printData) {
    printData.SetOrientation(wxLANDSCAPE);
    printData.SetPaperId(wxPAPER_LETTER);
    wxPrintDialogData dialogData(printData);
    // The dialog offers every page; a dialog that shows a page range would otherwise start
    // from the empty range 0 to 0 and print nothing.
    dialogData.SetAllPages(true);
    dialogData.SetNoCopies(printData.GetNoCopies());
    wxPrinter printer(&dialogData);
    bool printed = false;
    {
        wxLogNull quiet;
        printed = printer.Print(parent, &printOut, true);
    }
    if (printed) {
        wxPrintDialogData& chosen = printer.GetPrintDialogData();
        printData = chosen.GetPrintData();
        printData.SetNoCopies(chosen.GetNoCopies());
        return PrintOutcome::Printed;
    }
    return wxPrinter::GetLastError() == wxPRINTER_ERROR ? PrintOutcome::Failed
                                                        : PrintOutcome::Cancelled;
}

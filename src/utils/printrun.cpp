#include "utils/printrun.h"

#include <wx/cmndata.h>
#include <wx/dcps.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/print.h>

#include "utils/defaultdirectory.h"
#include "utils/wxtext.h"

namespace {

// An unnamed print file is named after the printout.
void PlacePrintFile(const wxPrintout& printOut, wxPrintData& printData) {
    wxFileName file(printData.GetFilename());
    if (file.GetFullName().empty()) file.SetFullName(printOut.GetTitle() + ".ps");
    if (!file.IsRelative()) return;
    file.MakeAbsolute(ToWx(DefaultDirectory()));
    printData.SetFilename(file.GetFullPath());
}

}  // namespace

PrintOutcome PrintOnLetterLandscape(wxWindow* parent, wxPrintout& printOut,
                                    wxPrintData& printData) {
    printData.SetOrientation(wxLANDSCAPE);
    printData.SetPaperId(wxPAPER_LETTER);
    PlacePrintFile(printOut, printData);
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

void PlaceLandscapePostScriptPage(wxDC& dc) {
    int width = 0;
    int height = 0;
    dc.GetSize(&width, &height);
    if (dynamic_cast<wxPostScriptDC*>(&dc) != nullptr && width > height) {
        dc.SetDeviceOrigin(0, height);
    }
}

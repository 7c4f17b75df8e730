#include "utils/printrun.h"

#include <gtk/gtk.h>
#include <wx/cmndata.h>
#include <wx/dcps.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/log.h>
#include <wx/print.h>

#include <cmath>

#include "utils/defaultdirectory.h"
#include "utils/wxtext.h"

namespace {

// An unnamed print file is named after the printout. The toolkit's own PostScript printing
// writes the file that printData names.
void PlacePrintFile(const wxPrintout& printOut, wxPrintData& printData) {
    wxFileName file(printData.GetFilename());
    if (file.GetFullName().empty()) file.SetFullName(printOut.GetTitle() + ".ps");
    if (!file.IsRelative()) return;
    file.MakeAbsolute(ToWx(DefaultDirectory()));
    printData.SetFilename(file.GetFullPath());
}

// The desktop's print dialog offers its "Print to File" printer a file of its own settings, by
// default "output.pdf" in the working folder: it is offered the printout's name in the default
// directory instead, until a print run has chosen a file (the dialog's settings come back with
// it).
void OfferDesktopPrintFile(const wxPrintout& printOut, wxPrintData& printData) {
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(printData.GetNativeData());
    if (native == nullptr) return;
    printData.ConvertToNative();
    GtkPrintSettings* settings = native->GetPrintConfig();
    if (settings == nullptr) return;
    const gchar* chosen = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (chosen != nullptr && *chosen != '\0') return;
    wxFileName file(ToWx(DefaultDirectory()), printOut.GetTitle() + ".pdf");
    gchar* uri = g_filename_to_uri(file.GetFullPath().fn_str(), nullptr, nullptr);
    if (uri == nullptr) return;
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
}

}  // namespace

PrintOutcome PrintOnLetterLandscape(wxWindow* parent, wxPrintout& printOut,
                                    wxPrintData& printData) {
    printData.SetOrientation(wxLANDSCAPE);
    printData.SetPaperId(wxPAPER_LETTER);
    PlacePrintFile(printOut, printData);
    OfferDesktopPrintFile(printOut, printData);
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

wxRect PaperOnDc(wxDC& dc, const wxRect& paper) {
    if (dynamic_cast<wxGtkPrinterDCImpl*>(dc.GetImpl()) == nullptr) return paper;
    auto* cairo = static_cast<cairo_t*>(dc.GetHandle());
    if (cairo == nullptr) return paper;
    // The transformation takes the context's pixels to the paper's points from its corner.
    cairo_matrix_t toPaper;
    cairo_get_matrix(cairo, &toPaper);
    if (toPaper.xx <= 0 || toPaper.yy <= 0 || toPaper.xy != 0 || toPaper.yx != 0) return paper;
    wxRect placed = paper;
    placed.x -= static_cast<int>(std::lround(toPaper.x0 / toPaper.xx));
    placed.y -= static_cast<int>(std::lround(toPaper.y0 / toPaper.yy));
    return placed;
}

#pragma once

// One print run of the program's printouts: the printer dialog first, Letter paper in
// landscape. The toolkit's own error box is kept quiet during the run, because every caller
// tells a failure itself (kPrintProblemMessage or kPrintCancelledMessage, caption "Printing").
// After a run that printed, printData holds the printer dialog's final settings and copies.
//
// A print file without a folder of its own (none named, or a relative name) is put into the
// tournament window's default directory (utils/defaultdirectory.h): the working folder is the
// program's install folder, no place for the operator's files. The desktop's print dialog
// (GTK) offers its "Print to File" printer "<printout title>.pdf" in that directory, until a
// run has chosen a file of its own.
//
// Main thread only.

#include <wx/gdicmn.h>

class wxDC;
class wxPrintData;
class wxPrintout;
class wxWindow;

enum class PrintOutcome { Printed, Failed, Cancelled };

inline constexpr const char* kPrintProblemMessage =
    "There was a problem printing.\nPerhaps your current printer is not set correctly?";
inline constexpr const char* kPrintCancelledMessage = "You canceled printing";

PrintOutcome PrintOnLetterLandscape(wxWindow* parent, wxPrintout& printOut, wxPrintData& printData);

// The toolkit's PostScript context turns a landscape page but leaves its origin at the portrait
// page's top, which puts the page's marks off the paper; on such a context (wider than high)
// the origin moves down by the page's height so that the turned page lands on the paper. Other
// contexts are left alone. Call it before drawing a page.
void PlaceLandscapePostScriptPage(wxDC& dc);

// Where the paper lies in the device context's pixels, given the paper the print-out was told
// of in the same pixels (wxPrintout::GetPaperRectPixels). The desktop's printing (GTK) turned to
// landscape puts the context's origin away from the paper's corner by the difference of two of
// the printer's margins, which the toolkit does not report: the context's own transformation to
// the paper says where the paper is. Other contexts give the paper as told. Call it while a
// page is drawn (the toolkit sets the page's context up for each page), before the print-out
// moves the context's origin.
wxRect PaperOnDc(wxDC& dc, const wxRect& paper);

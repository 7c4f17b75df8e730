#pragma once

// One print run of the program's printouts: the printer dialog first, Letter paper in
// landscape. The toolkit's own error box is kept quiet during the run, because every caller
// tells a failure itself (kPrintProblemMessage or kPrintCancelledMessage, caption "Printing").
// After a run that printed, printData holds the printer dialog's final settings and copies.
//
// A print file without a folder of its own (none named, or a relative name) is put into the
// tournament window's default directory (utils/defaultdirectory.h): the working folder is the
// program's install folder, no place for the operator's files.
//
// Main thread only.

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

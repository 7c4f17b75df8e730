#pragma once

// One print run of the program's printouts: the printer dialog first, Letter paper in
// landscape. The toolkit's own error box is kept quiet during the run, because every caller
// tells a failure itself (kPrintProblemMessage or kPrintCancelledMessage, caption "Printing").
// After a run that printed, printData holds the printer dialog's final settings and copies.
//
// Main thread only.

class wxPrintData;
class wxPrintout;
class wxWindow;

enum class PrintOutcome { Printed, Failed, Cancelled };

inline constexpr const char* kPrintProblemMessage =
    "There was a problem printing.\nPerhaps your current printer is not set correctly?";
inline constexpr const char* kPrintCancelledMessage = "You canceled printing";

PrintOutcome PrintOnLetterLandscape(wxWindow* parent, wxPrintout& printOut, wxPrintData& printData);

#pragma once

// Printing in window tests: the toolkit's own PostScript printing (its print dialog is a plain
// dialog that the tests answer, its pages go to a file) in place of the desktop's print system.
// The desktop's cannot be put back, so it stays for the rest of the test binary.

#include <wx/checkbox.h>
#include <wx/cmndata.h>
#include <wx/generic/prntdlgg.h>
#include <wx/prntbase.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace testenv {

inline bool& PostScriptPrintingSet() {
    static bool set = false;
    return set;
}

inline void UsePostScriptPrinting() {
    if (!PostScriptPrintingSet()) wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
    PostScriptPrintingSet() = true;
}

// True once this process prints through the toolkit's PostScript instead of the desktop's.
inline bool PostScriptPrintingInUse() { return PostScriptPrintingSet(); }

// The user's OK in the toolkit's print dialog with "Print to File" ticked and the number of
// copies typed: the dialog reads its controls as its OK button does.
inline int AcceptPrintDialog(wxGenericPrintDialog* dialog, int copies) {
    if (auto* toFile = dynamic_cast<wxCheckBox*>(dialog->FindWindow(wxPRINTID_PRINTTOFILE))) {
        toFile->SetValue(true);
    }
    wxWindow* copiesControl = dialog->FindWindow(wxPRINTID_COPIES);
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(copiesControl)) spin->SetValue(copies);
    if (auto* text = dynamic_cast<wxTextCtrl*>(copiesControl)) {
        text->SetValue(wxString::Format("%d", copies));
    }
    dialog->TransferDataFromWindow();
    return wxID_OK;
}

}  // namespace testenv

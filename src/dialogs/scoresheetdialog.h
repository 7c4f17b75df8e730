#pragma once

// The score-sheet window: the score sheet of the match that gModel holds, drawn on a scrolled
// canvas (ScoreSheetCanvas), with buttons to fix the end of the match (ScoreBackupFixDialog),
// print it, close it (OK, 5100), reach the export dialog and collect the officials' and
// coaches' initials (SignDialog). It loads nothing itself. The room windows, the time-out
// dialog, the line-up dialog and the tournament office open it modally, titled
// "RallyHall Score Sheets"; the close box and Escape end it with wxID_CANCEL.
//
// Printing: one print-data record is shared by the score sheet's print operations. Each new
// window starts it afresh from the toolkit's defaults; each print forces landscape and US
// Letter and keeps what the user chose in the print dialog for the next print. The preview
// (command id 7022, no button) opens a modeless preview frame owned by the toolkit.
//
// Main thread only.

#include <wx/dialog.h>

class ScoreSheetCanvas;
class wxPrintData;

class ScoreSheetDialog : public wxDialog {
  public:
    static constexpr int kFixId = 7020;
    static constexpr int kPrintId = 7021;
    static constexpr int kPreviewId = 7022;
    static constexpr int kExportImportId = 7023;
    static constexpr int kSignId = 7024;
    static constexpr int kOkId = 5100;
    // The canvas's scroll steps and virtual area, in steps.
    static constexpr int kScrollStep = 10;
    static constexpr int kScrollUnitsX = 1100;
    static constexpr int kScrollUnitsY = 850;

    ScoreSheetDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~ScoreSheetDialog() override;

    // The print settings the next print starts from.
    static wxPrintData& CurrentPrintData();

    ScoreSheetCanvas* GetCanvas() const { return canvas; }

    void OnOK(wxCommandEvent& event);
    void OnBackupFix(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnExportImport(wxCommandEvent& event);
    void OnSign(wxCommandEvent& event);

  private:
    void OnSize(wxSizeEvent& event);

    ScoreSheetCanvas* canvas = nullptr;

    wxDECLARE_EVENT_TABLE();
};

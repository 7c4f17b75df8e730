#pragma once

// The score sheet of the current match (gModel, with the places of gController) as a one-page
// print-out. The same drawing serves the printer, the print preview and the score-sheet window's
// canvas: DrawScoreSheet builds the sheet's display list (views/scoresheetdisplaylist.h) with the
// context's own text measures and replays it, scaled in x and y independently so that the whole
// sheet fills the context whatever its proportions.
//
// The drawing keeps the context's device origin: a printer context places (and, for a
// PostScript landscape page, turns) its page through it. A window that scrolls resets it to
// (0, 0) before drawing, so the sheet does not move with the scroll position.
//
// The print-out keeps no state between drawings and changes nothing in the model. Main thread.

#include <wx/print.h>

#include <functional>

class GenericModel;
class ScoreSheetDisplayList;

class ScoreSheetPrintOut : public wxPrintout {
  public:
    // "ScoreSheet" when printing and painting, "ScoreSheet Printout" for the preview.
    explicit ScoreSheetPrintOut(const wxString& title);

    bool OnBeginDocument(int startPage, int endPage) override;
    // Pages 1 to 3 exist; the document is one page (GetPageInfo).
    bool HasPage(int page) override;
    // False without a device context; otherwise draws the sheet.
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;

    // Draws the whole sheet of gModel on the context (the page number is not used). Without a
    // model the context is only cleared.
    void DrawScoreSheet(wxDC& dc, int page);

    // Draws the sheet of model, with its teams' places from place, on the context.
    static void DrawSheet(wxDC& dc, GenericModel& model, const std::function<int(int team)>& place);
};

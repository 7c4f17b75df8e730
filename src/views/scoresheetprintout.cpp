/*
 * Replays a score sheet's display list on a device context, for printing and for direct drawing
 * alike. OnPrintPage hands its context to DrawScoreSheet, which supplies the global model and the
 * controller's places to DrawSheet. DrawSheet sets the scale before building the list, because
 * texts are measured in the context's logical units. One measure object serves both the layout and
 * the replay, so texts are drawn in the fonts they were measured with.
 */
#include "views/scoresheetprintout.h"

#include <wx/dc.h>
#include <wx/font.h>

#include <map>

#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "utils/printrun.h"
#include "utils/wxtext.h"
#include "views/scoresheetdisplaylist.h"

namespace {

wxFont SheetFont(int pointSize) {
    return wxFont(pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
}

// Text measures of a context in its logical units, one font per point size.
class DcTextMeasure : public SheetTextMeasure {
  public:
    explicit DcTextMeasure(wxDC& dc) : dc_(dc) {}

    // The font is passed to the call instead of being selected, so measuring leaves the context's
    // current font alone.
    SheetTextExtent Measure(const std::string& text, int pointSize) override {
        wxCoord width = 0;
        wxCoord height = 0;
        wxCoord descent = 0;
        dc_.GetTextExtent(ToWx(text), &width, &height, &descent, nullptr, &Font(pointSize));
        return {width, height, descent};
    }

    // Creates a font on its first use and keeps it. References into a std::map survive later
    // insertions, so a returned font stays valid as long as this object.
    const wxFont& Font(int pointSize) {
        auto found = fonts_.find(pointSize);
        if (found == fonts_.end()) found = fonts_.emplace(pointSize, SheetFont(pointSize)).first;
        return found->second;
    }

  private:
    wxDC& dc_;
    std::map<int, wxFont> fonts_;
};

}  // namespace

ScoreSheetPrintOut::ScoreSheetPrintOut(const wxString& title) : wxPrintout(title) {}

bool ScoreSheetPrintOut::OnBeginDocument(int startPage, int endPage) {
    return wxPrintout::OnBeginDocument(startPage, endPage);
}

bool ScoreSheetPrintOut::HasPage(int page) { return page >= 1 && page <= 3; }

bool ScoreSheetPrintOut::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    if (dc == nullptr) return false;
    DrawScoreSheet(*dc, page);
    return true;
}

void ScoreSheetPrintOut::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
    *minPage = 1;
    *maxPage = 1;
    *selPageFrom = 1;
    *selPageTo = 1;
}

void ScoreSheetPrintOut::DrawScoreSheet(wxDC& dc, int page) {
    if (gModel == nullptr) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        return;
    }
    DrawSheet(dc, *gModel, [](int team) {
        // Without a controller there are no places, and each block shows 0.
        return gController != nullptr ? gController->GetOvertimePlace(team) : 0;
    });
}

void ScoreSheetPrintOut::DrawSheet(wxDC& dc, GenericModel& model,
                                   const std::function<int(int team)>& place) {
    const int pageHeight = ScoreSheetDisplayList::PageHeight(model);
    int width = 0;
    int height = 0;
    dc.GetSize(&width, &height);
    // A context of 2400 by 1900 with a page height of 950 gives a scale of 2 in both directions.
    const float scaleX = static_cast<float>(width) / ScoreSheetDisplayList::kPageWidth;
    const float scaleY = static_cast<float>(height) / pageHeight;
    dc.SetUserScale(scaleX, scaleY);
    PlaceLandscapePostScriptPage(dc);

    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Without a fill, a rectangle draws just its outline and covers nothing beneath it.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetTextForeground(*wxBLACK);

    DcTextMeasure measure(dc);
    const ScoreSheetDisplayList sheet(model, place, measure);
    // No item has point size 0, so the first text selects its font; after that the font is changed
    // where the size differs from the previous text's.
    int fontSize = 0;
    for (const SheetItem& item : sheet.Items()) {
        switch (item.kind) {
            case SheetItem::Kind::kText:
                if (item.pointSize != fontSize) {
                    dc.SetFont(measure.Font(item.pointSize));
                    fontSize = item.pointSize;
                }
                dc.DrawText(ToWx(item.text), item.x, item.y);
                break;
            case SheetItem::Kind::kLine:
                dc.DrawLine(item.x, item.y, item.x2, item.y2);
                break;
            case SheetItem::Kind::kRectangle:
                dc.DrawRectangle(item.x, item.y, item.x2, item.y2);
                break;
        }
    }
}

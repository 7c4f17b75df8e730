#pragma once

// The score-sheet window's drawing area: a scrolled window that paints the score sheet of the
// current match (ScoreSheetPrintOut::DrawScoreSheet) over its whole client area on every paint,
// so scrolling never moves the sheet. Its size follows the quiz-room window's client width
// (SizeFor). Main thread only.

#include <wx/scrolwin.h>

class ScoreSheetCanvas : public wxScrolledWindow {
  public:
    explicit ScoreSheetCanvas(wxWindow* parent);
    ~ScoreSheetCanvas() override;

    // The canvas size for a quiz-room window whose client area is roomWidth pixels wide:
    // up to 640: 800 x 600; to 800: 1024 x 768; to 1024: 1280 x 1024; to 1280: 1600 x 1200;
    // wider: 640 x 480.
    static wxSize SizeFor(int roomWidth);

    void OnPaint(wxPaintEvent& event);

  private:
    wxDECLARE_EVENT_TABLE();
};

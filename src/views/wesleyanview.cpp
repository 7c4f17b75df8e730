/*
 * Hands NazareneView the Wesleyan features and skips its handling of seat-box reports for
 * GenericView's.
 */
#include "views/wesleyanview.h"

WesleyanView::WesleyanView(const wxString& title, const wxPoint& pos, const wxSize& size)
    : NazareneView(title, pos, size, RoomWindowFeatures::Wesleyan()) {}

void WesleyanView::ShowHardwareEvent(const HardwareReport& report) {
    GenericView::ShowHardwareEvent(report);
}

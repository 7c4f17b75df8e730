#pragma once

// The quiz-room window of the Wesleyan rule set: the Nazarene window's screen and actions
// (views/nazareneview.h) with a few features taken away (RoomWindowFeatures::Wesleyan):
//
// - a "&Sub" button (id 6703, the S key's substitution dialog) in the Info button's place; no
//   Info and no Msg button, so no server page and no chat; no spare clock label;
// - the 100 ms tick takes exactly one clock step, however late it comes (missed ticks are never
//   made up), and has no side duties: no recording stop and no ping; the demo display follows;
// - every beep plays its sound file, whatever the system-speaker switch; the jump ruling beeps
//   as its answer clock starts, before its dialog is made, and stops no other sound;
// - Next Jump has no round "0" check, records no question and leaves the seats' scan alone;
//   Line Ups stops no recording;
// - the bonus is ruled after question 20 too;
// - the question label always shows the question's number, never "Done";
// - Knock it off always plays "sounds/Knock.wav";
// - after the setup dialog only the seat interface is calibrated;
// - a seat box connecting or disconnecting shows nothing.
//
// As in the Nazarene window the seats stay disarmed while a ruling dialog is open. Score events
// still reach the tournament server, because the match model sends them.
//
// Made once by GenericView::CreateView; lives until the process ends. Main thread only.

#include "views/nazareneview.h"

class WesleyanView : public NazareneView {
  public:
    WesleyanView(const wxString& title, const wxPoint& pos, const wxSize& size);

    // Nothing: the Wesleyan window shows no seat-box connection state.
    void ShowHardwareEvent(const HardwareReport& report) override;
};

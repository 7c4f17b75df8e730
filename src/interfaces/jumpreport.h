#pragma once

// The event a seat thread posts for every pad whose state changed.
//
// A seat thread builds the report on its own stack, sets pressed and posts it to the
// quiz-room window's event target (AddPendingEvent / wxQueueEvent), which queues a Clone; the
// window's handler runs later on the main thread and hands it to the controller. The clone is
// the only object that crosses threads, so Clone copies every field.

#include <wx/event.h>

#include <cstdint>

#include "platform/millitime.h"

class JumpReport : public wxEvent {
  public:
    // Id kSeatEventId, type wxEVT_JUMP_REPORT, not pressed.
    JumpReport(int32_t set, int32_t seat, int32_t kind, const MilliTime& time, bool synthetic);

    wxEvent* Clone() const override;

    int32_t GetSet() const { return set_; }
    int32_t GetSeat() const { return seat_; }
    // 1 from the seat threads.
    int32_t GetKind() const { return kind_; }
    bool IsPressed() const { return pressed_; }
    // The time of the scan pass that saw the change.
    const MilliTime& GetTime() const { return time_; }
    // True for a report that does not come from a pad.
    bool IsSynthetic() const { return synthetic_; }

    void SetSet(int32_t set) { set_ = set; }
    void SetSeat(int32_t seat) { seat_ = seat; }
    void SetKind(int32_t kind) { kind_ = kind; }
    void SetPressed(bool pressed) { pressed_ = pressed; }

  private:
    int32_t set_;
    int32_t seat_;
    int32_t kind_;
    bool pressed_ = false;
    MilliTime time_;
    bool synthetic_;
};

wxDECLARE_EVENT(wxEVT_JUMP_REPORT, JumpReport);

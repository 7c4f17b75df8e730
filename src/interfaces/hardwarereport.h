#pragma once

// The event the seat-box thread posts when it finds a box (status 2) or loses it (status 1).
// Posted like a JumpReport (see jumpreport.h): the queued Clone crosses to the main thread.

#include <wx/event.h>

#include <cstdint>

class HardwareReport : public wxEvent {
  public:
    static constexpr int32_t kLost = 1;
    static constexpr int32_t kFound = 2;

    // Id kSeatEventId, type wxEVT_HARDWARE_REPORT.
    explicit HardwareReport(int32_t status);

    wxEvent* Clone() const override;

    int32_t GetStatus() const { return status_; }

  private:
    int32_t status_;
};

wxDECLARE_EVENT(wxEVT_HARDWARE_REPORT, HardwareReport);

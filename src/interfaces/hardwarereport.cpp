/*
 * Defines the event type behind HardwareReport and the copy constructor clone that wxWidgets
 * queues between threads.
 */
#include "interfaces/hardwarereport.h"

#include "interfaces/seateventid.h"

wxDEFINE_EVENT(wxEVT_HARDWARE_REPORT, HardwareReport);

HardwareReport::HardwareReport(int32_t status)
    : wxEvent(kSeatEventId, wxEVT_HARDWARE_REPORT), status_(status) {}

wxEvent* HardwareReport::Clone() const { return new HardwareReport(*this); }

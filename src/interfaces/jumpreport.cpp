/*
 * Defines the pad event's type, constructor and clone; pressed_ starts false, so the poster calls
 * SetPressed before queueing the event.
 */
#include "interfaces/jumpreport.h"

#include "interfaces/seateventid.h"

wxDEFINE_EVENT(wxEVT_JUMP_REPORT, JumpReport);

JumpReport::JumpReport(int32_t set, int32_t seat, int32_t kind, const MilliTime& time,
                       bool synthetic)
    : wxEvent(kSeatEventId, wxEVT_JUMP_REPORT),
      set_(set),
      seat_(seat),
      kind_(kind),
      time_(time),
      synthetic_(synthetic) {}

wxEvent* JumpReport::Clone() const { return new JumpReport(*this); }

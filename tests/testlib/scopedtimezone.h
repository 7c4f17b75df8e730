#pragma once

// Pins the process's time zone (TZ) for one scope and restores it afterwards, making the C
// library read the zone again both times. Process-wide: use it only where no other thread
// converts local times meanwhile.

#include <time.h>

#include "testlib/scopedenv.h"

namespace testenv {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : zone_("TZ", zone) { tzset(); }

  private:
    // Destroyed after zone_ has restored TZ.
    struct ReadZoneOnExit {
        ~ReadZoneOnExit() { tzset(); }
    } readZoneOnExit_;
    ScopedEnv zone_;
};

}  // namespace testenv

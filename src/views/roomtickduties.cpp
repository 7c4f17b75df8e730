#include "views/roomtickduties.h"

RoomTickDuties::Due RoomTickDuties::Tick(bool serverSide, bool useServer) {
    Due due;
    // The counts stop below 0 so that a room left running for years never wraps round.
    const int recording = recordingTicks_;
    if (recordingTicks_ >= 0) --recordingTicks_;
    due.stopRecording = recording <= 0;

    const int ping = pingTicks_;
    if (pingTicks_ >= 0) --pingTicks_;
    if (ping <= 0 && !serverSide && useServer) {
        due.ping = true;
        pingTicks_ = kPingTicks;
    }
    return due;
}

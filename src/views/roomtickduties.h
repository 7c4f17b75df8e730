#pragma once

// The side duties of the quiz-room window's 100 ms tick, without a window: when to stop the
// question's recording and when to ping the tournament server.
//
// Recording: a question's recording runs for a number of ticks after the seats are armed;
// once that count has run out the stop is asked for on every tick (stopping when nothing
// records does nothing). Ping: the first ping goes on the 601st tick and then every 601 ticks,
// and only from a room machine (not the tournament server's own model) that reports to a
// server; while it may not ping the count stays run out, so a room switched to a server pings
// at its next tick.
//
// Plain data; the room window uses it on the main thread only.

class RoomTickDuties {
  public:
    // Ticks a question's recording may run (a little over five minutes).
    static constexpr int kRecordingTicks = 3050;
    // Ticks between pings.
    static constexpr int kPingTicks = 600;

    struct Due {
        bool stopRecording = false;
        bool ping = false;
    };

    // A recording has just started: it is stopped after kRecordingTicks ticks.
    void StartRecordingCountdown() { recordingTicks_ = kRecordingTicks; }

    // One tick. serverSide: the model is the tournament server's own; useServer: the room
    // reports to a tournament server.
    Due Tick(bool serverSide, bool useServer);

  private:
    int recordingTicks_ = 0;
    int pingTicks_ = kPingTicks;
};

#pragma once

// What the quiz-room window needs of the machine besides its screen: a clock for the question
// clock's catch-up, sounds that never hold up the window, the speaker beep, the default
// browser, a pause, and whether a file exists. The program uses the system's; window tests
// install one that records and whose clock they move.
//
// Main thread only.

#include <cstdint>
#include <string>

class RoomPlatform {
  public:
    virtual ~RoomPlatform() = default;

    // Milliseconds of a clock that never goes back.
    virtual int64_t NowMillis() = 0;
    // Plays the wave file in the background; with alone, sounds still waiting are dropped.
    virtual void PlaySound(const std::string& path, bool alone) = 0;
    // The beep of the system speaker: 1000 Hz for 500 ms, in the background.
    virtual void SpeakerBeep() = 0;
    // Opens the address in the default browser, in the background.
    virtual void OpenBrowser(const std::string& url) = 0;
    // Waits that long before the window handles anything else.
    virtual void Pause(int ms) = 0;
    virtual bool FileExists(const std::string& path) = 0;
};

// The platform in use: the one installed last, else the system's.
RoomPlatform& GetRoomPlatform();
// Installs a platform (not owned); null restores the system's.
void SetRoomPlatform(RoomPlatform* platform);

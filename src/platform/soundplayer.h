#pragma once

// Plays wave files, behind an interface a test can replace.
//
// PlayWave blocks the calling thread until the sound has ended, so it belongs on a worker
// thread (a seat thread, a sound thread), never on the thread that runs the windows.

#include <string>

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Plays the file to its end. False, with nothing played, when the file cannot be loaded
    // (missing, unreadable, not a RIFF/WAVE file) or the system cannot play it.
    virtual bool PlayWave(const std::string& path) = 0;
};

// The system's player: the ALSA command-line player "aplay" from the PATH, started without a
// shell, its output discarded, given at most 30 s per sound. One shared object; safe on any
// thread.
SoundPlayer& SystemSoundPlayer();

#pragma once

// A generated tone as a wave file: the stand-in for a PC speaker's beep, played through the
// sound player like any other sound. Pure file I/O; any thread.

#include <string>

// Writes a sine tone of hz for ms milliseconds (16-bit mono, 16000 samples a second, faded in
// and out over 5 ms so it does not click) to path. 0, or the errno of the failure
// (WritePcmWaveFile's); EINVAL for a tone that is not audible sound (hz outside 20..8000, ms
// outside 1..10000).
int WriteToneWaveFile(const std::string& path, int hz, int ms);

#pragma once

// Recording sound from an audio input, in the five steps of the quiz room's question
// recording: open a new recording, record up to a length in the background, stop, save it
// to a wave file, close.
//
// A recording is named by the device number that Open gives. Every step returns 0 on
// success or a positive error number (an errno value); a step on a number that names no
// open recording gives EINVAL. Record returns at once and the sound is taken on a thread of
// the recorder's own until the length is reached or Stop is called; the other steps return
// when they are done (Save when the file is written).
//
// Threads: the steps are called from one thread at a time (the main thread); the recorder
// keeps its capture threads to itself.

#include <string>

class AudioRecorder {
  public:
    virtual ~AudioRecorder() = default;

    // Opens a new, empty recording on the recorder's input; sets *device on success.
    virtual int Open(int* device) = 0;
    // Starts taking sound in the background, up to maxMs milliseconds in all.
    virtual int Record(int device, int maxMs) = 0;
    // Stops taking sound; what was taken is kept.
    virtual int Stop(int device) = 0;
    // Writes what was taken to path as a PCM wave file (replacing a file of that name only
    // when the new one is complete).
    virtual int Save(int device, const std::string& path) = 0;
    // Ends the recording and frees the input; the device number is no longer valid.
    virtual int Close(int device) = 0;
};

// The recorder the program uses: the one installed by SetAudioRecorder, else the system's
// (ALSA on its "default" input), which lives until the process ends.
AudioRecorder& GetAudioRecorder();
// Installs a recorder (not owned; null restores the system's). For tests; call it while no
// recording is open.
void SetAudioRecorder(AudioRecorder* recorder);

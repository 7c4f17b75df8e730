#pragma once

// The quiz room's recording of the question being read: at most one recording at a time,
// from the audio recorder of platform/audiorecorder.h into a wave file per question, so that
// the quizmaster can play a question back when a ruling is disputed.
//
// Two states: idle (device -1) and recording. Start goes from idle to recording; a Start
// while a recording is open first stops and saves that one, so an input is never left open.
// Stop always returns to idle, saving the file when it can. Every failure of a recorder step
// is logged as INFO "mciSendCommand Failed %d" with its error number; nothing is shown.
//
// Main thread. Stop waits until the file is written.

#include <string>

class QuestionRecording {
  public:
    // Where a question's recording is saved: dataFolder (ending with "/") + "rcds/Q<n>.wav".
    static std::string FileFor(const std::string& dataFolder, int question);

    // Opens a new recording that will be saved to file and starts it for at most maxMs
    // milliseconds in the background. 0, or the error number of the step that failed (the
    // recording is then closed again and the state is idle).
    int Start(const std::string& file, int maxMs);
    // Stops the open recording, saves it to its file and closes it. 0; -1 when no recording
    // was open; otherwise the error number of the stop or the save (the sound is then lost and
    // an earlier file of that name stays).
    int Stop();

    // The open recording's device number, -1 when idle.
    int GetDevice() const { return recordingDevice_; }
    // The file the open (or last) recording is saved to.
    const std::string& GetFile() const { return recordingFile_; }

  private:
    int Fail(int rc);

    int recordingDevice_ = -1;
    std::string recordingFile_;
};

#pragma once

// What sets the rule-set quiz-room windows apart. The Nazarene window has every feature
// below; the Wesleyan window is the same screen with the same actions, with these features
// taken away and a Sub button in the Info button's place.
//
// Plain data, fixed when the window is built.

struct RoomWindowFeatures {
    // The Info button (the server's page in the browser), the Msg button (the chat with the
    // server) and the hidden spare clock label. Without them a Sub button, which opens the
    // substitution dialog as the S key does, takes the Info button's place.
    bool infoAndMsg = true;
    // The tick catches the clock up with real time and then runs its side duties (the stop of
    // the question's recording, the ping, the chat's polling). Without it every tick is
    // exactly one clock step, however late it comes, and only the demo display follows.
    bool catchUpAndDuties = true;
    // Beeps go to the system speaker while that switch is on; without it the sound files
    // always play.
    bool systemSpeaker = true;
    // The jump ruling beeps once its dialog is made and stops a sound still playing; without
    // it the beep sounds as the answer clock starts, before the dialog is made, beside other
    // sounds.
    bool beepWithJumpDialog = true;
    // Next Jump restarts the question's recording and sets the seats' fast scan, and Line Ups
    // stops the recording first.
    bool questionRecording = true;
    // Next Jump in round "0" shows "Round 0 can not be used!" and is refused after question 5.
    bool roundZeroCheck = true;
    // The question label reads "Done" once the controller's audit finds the quiz complete.
    bool doneMarker = true;
    // No bonus is ruled after question 20.
    bool noOvertimeBonus = true;
    // Knock it off plays "sounds/turkey.wav" when that file exists.
    bool turkeySound = true;
    // The seat enables are renewed when the setup dialog closes.
    bool seatEnablesAfterSetup = true;

    static RoomWindowFeatures Nazarene() { return RoomWindowFeatures(); }
    static RoomWindowFeatures Wesleyan() {
        RoomWindowFeatures features;
        features.infoAndMsg = false;
        features.catchUpAndDuties = false;
        features.systemSpeaker = false;
        features.beepWithJumpDialog = false;
        features.questionRecording = false;
        features.roundZeroCheck = false;
        features.doneMarker = false;
        features.noOvertimeBonus = false;
        features.turkeySound = false;
        features.seatEnablesAfterSetup = false;
        return features;
    }
};

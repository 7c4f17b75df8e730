#pragma once

// The windows of a quit that was confirmed: they leave the screen at once, before the closing
// work (the database's checkpoint and close, which may wait on another program that has the
// file open) runs on the main thread, so that no window stays drawn without answering while
// the program ends.
//
// Every top-level window that is shown (the tournament and quiz-room windows, a box still
// open) is hidden, and the display is told now and waited for: the event loop, which would
// otherwise pass it on, does not turn again before the process ends. The windows are not
// destroyed (their owners still point at them). Main thread.

void HideWindowsForExit();

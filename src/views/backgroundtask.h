#pragma once

// Work that may wait long (a download from the tournament server) done on a thread of its own
// while the window thread keeps its event loop going: the room's clock ticks and windows
// repaint, but no window takes input until the work is done (every top-level window is
// disabled meanwhile). The work must not touch windows or the match model.
//
// Main thread only; returns the work's result.

#include <functional>

bool RunWhileWindowsWait(const std::function<bool()>& work);

#pragma once

// Ending the program at once while other threads still run (the web server, the job handler,
// the background work, seat threads).
//
// A normal exit would run the static destructors under those threads' feet. This ends the
// process without them: standard output is flushed and the process leaves with the code.
// Every log entry is already on disk (the logger flushes each one as it writes it), and the
// kernel closes the log file last, with every other file.

[[noreturn]] void EndProcess(int code);

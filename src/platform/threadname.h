#pragma once

// The name of a thread as the system's process listings show it ("top -H", /proc/<pid>/task/
// <tid>/comm), so that the server's threads can be told apart there. Any thread.

// Names the calling thread; the system keeps at most 15 characters.
void NameCurrentThread(const char* name);

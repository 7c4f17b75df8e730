#pragma once

// The tournament window's list of recently opened database files: a fixed number of entries,
// the newest first; an entry whose name is empty is free.

#include <wx/filename.h>

// Moves every entry one place down (the last one drops out), puts file at the head, then
// closes the gaps: a free entry takes the named one behind it until no named entry moves. The
// same file may stand in the list more than once. count is at least 1.
void PutAtHeadOfRecentFiles(wxFileName* files, int count, const wxFileName& file);

/*
 * Puts a file at the head of a fixed-size list by shifting the array in place, then bubbles the
 * empty entries behind the head to the end.
 */
#include "views/recentfiles.h"

void PutAtHeadOfRecentFiles(wxFileName* files, int count, const wxFileName& file) {
    // Runs from the back so that no entry is overwritten before it is copied.
    for (int i = count - 1; i > 0; --i) files[i] = files[i - 1];
    files[0] = file;
    bool moved = true;
    while (moved) {
        moved = false;
        for (int i = 1; i + 1 < count; ++i) {
            if (files[i].GetName().empty() && !files[i + 1].GetName().empty()) {
                files[i] = files[i + 1];
                files[i + 1].Clear();
                moved = true;
            }
        }
    }
}

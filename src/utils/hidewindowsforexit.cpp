#include "utils/hidewindowsforexit.h"

#include <gdk/gdk.h>
#include <wx/toplevel.h>

void HideWindowsForExit() {
    for (wxWindowList::compatibility_iterator node = wxTopLevelWindows.GetFirst(); node;
         node = node->GetNext()) {
        wxWindow* window = node->GetData();
        if (window->IsShown()) window->Hide();
    }
    // The toolkit's requests wait in its connection's buffer until the loop runs; the closed
    // question box's too.
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
}

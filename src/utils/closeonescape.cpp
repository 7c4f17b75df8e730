/*
 * Catches Escape in the dialog's char hook, before the focused control gets the key, and either
 * skips the event for the toolkit to act on or ends the dialog itself.
 */
#include "utils/closeonescape.h"

#include <wx/dialog.h>
#include <wx/event.h>

void CloseOnEscape(wxDialog& dialog) {
    wxDialog* target = &dialog;
    dialog.Bind(wxEVT_CHAR_HOOK, [target](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) {
            // Without Skip the hook would swallow every other key, and nothing could be typed in
            // the dialog.
            event.Skip();
            return;
        }
        int escapeId = target->GetEscapeId();
        if (escapeId == wxID_ANY) escapeId = wxID_CANCEL;
        if (escapeId != wxID_NONE && target->FindWindow(escapeId) != nullptr) {
            event.Skip();  // the toolkit clicks that button
            return;
        }
        // EndModal is valid only while a modal loop runs; a modeless dialog gets a close event
        // instead.
        if (target->IsModal()) {
            target->EndModal(wxID_CANCEL);
        } else {
            target->Close();
        }
    });
}

#pragma once

// Escape for a dialog that has no button standing for it: the toolkit turns Escape into a click
// on the dialog's Cancel button (or its escape id's button) only, so a dialog without one would
// stay open under the keyboard. With this, Escape ends such a dialog as its close box does
// (wxID_CANCEL); a dialog that has the button keeps the toolkit's behaviour.
//
// Main thread.

class wxDialog;

// Installs the Escape handling on the dialog for its lifetime.
void CloseOnEscape(wxDialog& dialog);

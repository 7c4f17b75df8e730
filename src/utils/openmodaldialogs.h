#pragma once

// Whether a modal dialog's loop runs: every modal dialog of the toolkit (message boxes, file and
// text dialogs, the program's own dialogs) counts from the start of its ShowModal until it
// returns. The count comes from the toolkit's modal-dialog hook, registered before main; a hook
// registered later that answers a dialog without showing it (as tests do) keeps it uncounted.
//
// Main thread only.

class OpenModalDialogs {
  public:
    static bool Any();
};

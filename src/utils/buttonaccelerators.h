#pragma once

// Keyboard keys that act as clicks of a window's buttons.
//
// The toolkit turns an accelerator key into a menu command with the key's id. This helper
// installs a window's accelerator table and routes each such command, as a button click
// (wxEVT_BUTTON with the id), to the child control that carries the id: hidden controls too,
// disabled ones not. A toggle button is flipped and sends wxEVT_TOGGLEBUTTON with its new
// state, as a click of the mouse does. Without such a control the click goes to the window's own
// handlers. So a key works the same as the mouse on every platform.
//
// Letter keys are plain keys in both letter cases: 'J' answers to "j" and to Shift+"j".
//
// Main thread only.

#include <vector>

class wxWindow;

struct ButtonKey {
    int key;  // a character ('J', '5', ' ') or a WXK_ code
    int id;   // the button's id
};

// Replaces window's accelerator table with the keys and routes their commands (see above).
void InstallButtonAccelerators(wxWindow* window, const std::vector<ButtonKey>& keys);

// The routing alone: a click of the control with id inside window, or of window itself when
// it has none; false when the control is disabled and nothing was sent.
bool ClickButtonById(wxWindow* window, int id);

#pragma once

// A key as the keyboard delivers it to a top-level window in a window test: the toolkit's
// char-hook event, which reaches the window before any control sees the key.

#include <wx/event.h>
#include <wx/window.h>

namespace testenv {

inline void PressKey(wxWindow* window, int keyCode) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = keyCode;
    key.SetEventObject(window);
    window->ProcessWindowEvent(key);
}

}  // namespace testenv

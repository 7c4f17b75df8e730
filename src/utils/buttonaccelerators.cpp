/*
 * Turns accelerator keys into button clicks. InstallButtonAccelerators fills the window's
 * accelerator table and binds a menu handler for each key's id; the handler passes the id of the
 * incoming command to ClickButtonById. That function looks the control up at the moment of the
 * click, so a control created or replaced after the installation is still found.
 */
#include "utils/buttonaccelerators.h"

#include <wx/accel.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

#include <cctype>

bool ClickButtonById(wxWindow* window, int id) {
    wxWindow* control = window->FindWindow(id);
    // FindWindow can return the window itself when the id is its own; that counts as having no
    // such control.
    if (control == window) control = nullptr;
    if (control != nullptr && !control->IsEnabled()) return false;
    if (auto* toggle = dynamic_cast<wxToggleButton*>(control)) {
        // A toggle changes its state first, as under the mouse.
        toggle->SetValue(!toggle->GetValue());
        // SetValue sends no event of its own, so the handlers learn of the flip only through this
        // one.
        wxCommandEvent flip(wxEVT_TOGGLEBUTTON, id);
        flip.SetEventObject(toggle);
        flip.SetInt(toggle->GetValue() ? 1 : 0);
        toggle->ProcessWindowEvent(flip);
        return true;
    }
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(control != nullptr ? control : window);
    if (control != nullptr) {
        control->ProcessWindowEvent(click);
    } else {
        window->ProcessWindowEvent(click);
    }
    return true;
}

void InstallButtonAccelerators(wxWindow* window, const std::vector<ButtonKey>& keys) {
    std::vector<wxAcceleratorEntry> entries;
    for (const ButtonKey& key : keys) {
        // The range test must come first: std::isalpha is undefined for values outside unsigned
        // char, which WXK_ codes can be. So 'j' (106) becomes 'J' (74), while a code above 127
        // passes unchanged.
        bool letter = key.key > 0 && key.key < 128 && std::isalpha(key.key);
        int code = letter ? std::toupper(key.key) : key.key;
        entries.emplace_back(wxACCEL_NORMAL, code, key.id);
        if (letter) entries.emplace_back(wxACCEL_SHIFT, code, key.id);
        // Two keys may share an id: the handler does not skip the event, so one of the bindings
        // consumes it and the button is clicked once.
        window->Bind(
            wxEVT_MENU, [window](wxCommandEvent& event) { ClickButtonById(window, event.GetId()); },
            key.id);
    }
    window->SetAcceleratorTable(
        wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

#pragma once

// The rules methods the rule set offers, as a read-only choice of the set-up dialogs: the
// controller's names for index 0 up, ending before the first empty one, and the one to show
// (the name equal to current ignoring case, else the first). Main thread; needs gController.

#include <wx/arrstr.h>

#include <string>

struct RulesMethodChoices {
    wxArrayString names;
    wxString selected;
};

RulesMethodChoices GetRulesMethodChoices(const std::string& current);

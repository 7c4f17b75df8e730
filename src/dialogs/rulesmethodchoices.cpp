/*
 * Collects gController's method names by index and picks the entry to show in the same pass.
 */
#include "dialogs/rulesmethodchoices.h"

#include "controller/genericcontroller.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"

namespace {

// The rule sets offer their methods under indexes 0 up to this.
constexpr int kMaxRulesMethods = 24;

}  // namespace

RulesMethodChoices GetRulesMethodChoices(const std::string& current) {
    RulesMethodChoices choices;
    for (int i = 0; i < kMaxRulesMethods; ++i) {
        const std::string name = gController->GetRulesMethodName(i);
        if (name.empty()) break;
        choices.names.Add(ToWx(name));
        // The first match wins and keeps the list's own spelling, so a caller can find it again by
        // exact text.
        if (choices.selected.empty() && EqualsNoCase(name, current)) choices.selected = ToWx(name);
    }
    if (choices.selected.empty() && !choices.names.empty()) choices.selected = choices.names[0];
    return choices;
}

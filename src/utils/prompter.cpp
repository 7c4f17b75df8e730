/*
 * Hands out the installed prompter, or a shared WxPrompter that is created on the first call to
 * CurrentPrompter.
 */
#include "utils/prompter.h"

#include "utils/wxprompter.h"

namespace {

Prompter* gPrompter = nullptr;

}  // namespace

Prompter& CurrentPrompter() {
    static WxPrompter toolkit;
    return gPrompter != nullptr ? *gPrompter : toolkit;
}

void SetPrompter(Prompter* prompter) { gPrompter = prompter; }

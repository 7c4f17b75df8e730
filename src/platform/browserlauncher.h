#pragma once

// Opens a web address in the desktop's default browser ("xdg-open", found through PATH and
// started without a shell, the address its one argument), on a thread of its own so that the
// caller never waits. Only "http://" and "https://" addresses are opened.
//
// Any thread.

#include <string>

// False, with nothing started, for an address that is not http(s) or holds blanks or control
// characters; true once the opener has been handed the address.
bool OpenInBrowser(const std::string& url);

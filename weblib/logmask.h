#pragma once

// Keeps secrets that travel in HTTP requests and replies out of the log.
//
// Every request or reply text that goes to the log passes through MaskSecretsForLog first:
// the session id after "marlosessionid=" (in Cookie and Set-Cookie lines) is cut to the few
// digits the status page shows, and the values of the parameters "tk", "key", "s1s", "token"
// and of any parameter whose name contains "password" or "challenge" become "***". A secret
// whose value is written in double quotes (a script line of a page, name="value") is masked up to
// its closing quote. Everything else is kept as it was. Pure function; any thread.

#include <string>
#include <string_view>

std::string MaskSecretsForLog(std::string_view text);

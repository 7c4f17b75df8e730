#pragma once

// Keeps secrets that travel in HTTP requests and replies out of the log.
//
// Every request or reply text that goes to the log passes through MaskSecretsForLog first:
// the session id after "marlosessionid=" (in Cookie and Set-Cookie lines) is cut to the few
// digits the status page shows, and the values of the parameters "tk", "key", "s1s", "token",
// of the cookie kBrowserMarkCookie and of any parameter whose name contains "password" or
// "challenge" become "***". A secret
// whose value is written in double quotes (a script line of a page, name="value") is masked up to
// its closing quote. Everything else is kept as it was. Pure function; any thread.

#include <string>
#include <string_view>

// The cookie that marks a browser where a coordinator has logged in; its value lets that
// browser past the wait that guessing elsewhere puts on her name.
inline constexpr char kBrowserMarkCookie[] = "rhdevice";

std::string MaskSecretsForLog(std::string_view text);

// The most characters of a text a client sent (a request line, a parameter's value) that go
// to the log: a client must not be able to fill the log with long values.
inline constexpr size_t kMaxLoggedText = 200;

// text for a log line: cut to limit bytes followed by "..." when it is longer, never inside a
// UTF-8 sequence. Pure function; any thread.
std::string CutForLog(std::string_view text, size_t limit = kMaxLoggedText);

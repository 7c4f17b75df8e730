#pragma once

// The served web site's first content. The program ships a default site (index page, style
// sheet, page templates) beside itself; the site it serves and writes its pages into lives in
// the data folder, where a rebuild, a new install or a removed build folder leaves the user's
// changes and the generated results alone.
//
// Main thread, at start-up, before the web server starts; nothing here locks.

#include <string>

enum class WebSiteCopy {
    kCopied,  // target was absent and now holds a copy of the shipped site
    kKept,    // target exists (folder or anything else): left exactly as it was
    kFailed,  // no copy made (logged); target is still absent
};

// Copies the folder shipped, with everything below it, to target when nothing exists at
// target. An existing target is never changed, however little it holds. The copy is made
// beside target (target + ".copying") and renamed into place when complete, so an interrupted
// copy is never taken for the site; a leftover partial copy is removed first. Logs INFO
// "Copied the default web site %s to %s", or ERROR "Unable to copy the default web site %s to
// %s: %s" with the reason.
WebSiteCopy CopyDefaultWebSite(const std::string& shipped, const std::string& target);

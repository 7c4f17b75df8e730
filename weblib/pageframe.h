#pragma once

// The frame shared by the pages the program writes itself (error pages, the status page,
// the job pages and several servlets' pages): a head with the program's name, version and
// the current time, an optional subtitle and navigation bar, and a foot.
//
// The functions keep no state and may be called from any thread.

#include <ctime>
#include <string>

// The head of a page. With refreshSeconds above 0 the page carries a META refresh, toward
// refreshUrl when it is not empty. A subtitle that is not empty is shown under the head;
// with navigation set the bar links "/" (Main), previousUrl (Previous) and the browser's
// history (Back).
std::string PageHeader(int refreshSeconds, const std::string& refreshUrl,
                       const std::string& subtitle, bool navigation,
                       const std::string& previousUrl);

// PageHeader without refresh URL, subtitle or navigation bar.
std::string PlainPageHeader(int refreshSeconds = 0);

// "</BODY></HTML>".
std::string PageFooter();

// A time in local time as the C library's ctime writes it ("Wed Jun  3 21:49:08 1993"),
// without the final line feed, independent of the process's locale.
std::string LocalTimeText(time_t time);

// The text with "&", "<", ">", '"' and "'" written as character references, so that text
// from clients or the network shows on a page as text, never as markup.
std::string EscapeHtml(const std::string& text);

// The reverse for showing such text outside a page: the references EscapeHtml writes, "&apos;"
// and numeric references ("&#233;", "&#xE9;") become their characters (UTF-8). A reference
// that is unknown, unterminated or names no character (0, a surrogate, past U+10FFFF) is kept
// as it stands.
std::string DecodeHtml(const std::string& text);

#include "weblib/pageframe.h"

#include "weblib/misc.h"
#include "weblib/programglobals.h"

namespace {

const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string LocalTimeText(time_t time) {
    struct tm local;
    if (localtime_r(&time, &local) == nullptr) return std::string();
    int day = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    return FormatText("%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[day], kMonths[month], local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, 1900 + local.tm_year);
}

std::string PageHeader(int refreshSeconds, const std::string& refreshUrl,
                       const std::string& subtitle, bool navigation,
                       const std::string& previousUrl) {
    std::string text;
    if (refreshSeconds > 0 && !refreshUrl.empty()) {
        text = FormatText(
            "<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"%d; %s\"><BODY bgcolor=ffcc33><KBD>"
            "<CENTER><BLOCKQUOTE><H3>%s ",
            refreshSeconds, refreshUrl.c_str(), gProgramName.c_str());
    } else if (refreshSeconds > 0) {
        text = FormatText(
            "<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"%d\"><BODY bgcolor=ffcc33><KBD>"
            "<CENTER><BLOCKQUOTE><H3>%s ",
            refreshSeconds, gProgramName.c_str());
    } else {
        text = "<HTML><BODY bgcolor=ffcc33><KBD><CENTER><BLOCKQUOTE><H3>" + gProgramName;
    }
    text += "Version ";
    text += gVersionString;
    text += " " + LocalTimeText(std::time(nullptr));
    text += "</H3></BLOCKQUOTE></CENTER></KBD>";
    if (!subtitle.empty()) text += "<CENTER><H3>" + subtitle + "</H3></CENTER>\n";
    if (navigation) {
        text += "<HR><A HREF=/>Main</A>&nbsp;<A HREF=" + previousUrl + ">Previous</A>&nbsp;";
        text += "<a href=\"#\" onClick=\"history.go(-1)\">Back</a><HR>";
    }
    return text;
}

std::string PlainPageHeader(int refreshSeconds) {
    return PageHeader(refreshSeconds, std::string(), std::string(), false, std::string());
}

std::string PageFooter() { return "</BODY></HTML>"; }

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

/*
 * Sorts a request into own, foreign or untold by its headers. OriginOf lets "Sec-Fetch-Site" rule
 * out other sites first, then weighs "Origin" against "Host", and turns back to "Sec-Fetch-Site"
 * only when "Origin" is empty.
 */
#include "servlets/pageorigin.h"

#include <strings.h>

#include <string>

#include "weblib/httpservletrequest.h"
#include "weblib/misc.h"

namespace {

std::string HeaderValue(const HttpServletRequest& request, const char* name) {
    int index = 0;
    return Trim(request.getHeader(name, index));
}

}  // namespace

PageOrigin OriginOf(const HttpServletRequest& request) {
    const std::string site = HeaderValue(request, "Sec-Fetch-Site");
    if (strcasecmp(site.c_str(), "cross-site") == 0 || strcasecmp(site.c_str(), "same-site") == 0) {
        return PageOrigin::kForeign;
    }
    const std::string origin = HeaderValue(request, "Origin");
    if (origin.empty()) {
        return strcasecmp(site.c_str(), "same-origin") == 0 ? PageOrigin::kOwn : PageOrigin::kNone;
    }
    const std::string host = HeaderValue(request, "Host");
    // Without a "Host" there is nothing to compare with, so the request counts as foreign.
    if (host.empty() || strcasecmp(origin.c_str(), ("http://" + host).c_str()) != 0) {
        return PageOrigin::kForeign;
    }
    return PageOrigin::kOwn;
}

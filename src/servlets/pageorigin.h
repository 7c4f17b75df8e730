#pragma once

// Where a request that changes something comes from, as a browser tells it. Browsers send an
// "Origin" header with a POST (and with a script's requests), naming the site of the page that
// sent it; a page of this server sends "http://" followed by the request's own "Host". Newer
// browsers also send "Sec-Fetch-Site" with every request: "same-origin" from a page of this
// server, "cross-site" or "same-site" from another site's page (a link followed from there
// included), "none" for an address typed in. A page's script can set neither header.
//
// Any thread.

class HttpServletRequest;

enum class PageOrigin {
    kNone,     // neither header tells (a typed address, an older browser, a program of our own)
    kOwn,      // "Origin" is "http://" + the request's "Host" (letters in any case), or, without
               // an "Origin", "Sec-Fetch-Site" is "same-origin"
    kForeign,  // any other "Origin" ("null" included), or "Sec-Fetch-Site" "cross-site" or
               // "same-site"
};

PageOrigin OriginOf(const HttpServletRequest& request);

#!/usr/bin/python3
"""Drives headless Chromium through the coordinator pages of a running server.

Usage: coordinatorbrowser.py <base url> <user> <password> <screenshot folder> <profile folder>

Prints one "key=value" line per finding (values JSON-encoded) for the calling test to check;
exits non-zero when a step could not be done at all.
"""

import json
import sys
import urllib.parse
import urllib.request

from devtoolsbrowser import Browser, report

BASE, USER, PASSWORD, SHOTS, PROFILE = sys.argv[1:6]


def log_in(browser, password):
    """Fills the login page and waits until the browser has left it or came back to it."""
    browser.evaluate("window.__marker = 1")
    browser.evaluate(
        "document.getElementById('username').value = %s;"
        "document.getElementById('secret').value = %s;"
        "document.getElementById('loginbutton').click(); true" %
        (json.dumps(USER), json.dumps(password)))
    browser.wait_for("window.__marker === undefined && document.readyState === 'complete'")
    return browser.evaluate("location.pathname + location.search")


def main():
    browser = Browser(PROFILE, SHOTS)
    try:
        browser.attach()

        browser.goto(BASE + "/bldg_handler?bldg=All")
        report("handler_without_login", browser.evaluate("document.body.innerText"))

        browser.goto(BASE + "/bldgcoord")
        report("coord_without_login", browser.evaluate("location.pathname"))
        browser.screenshot("login-page.png")

        report("md5_in_page", browser.evaluate(
            "['', 'a', 'abc', 'message digest', 'p\\u00e4ss w\\u00f6rd \\u20ac', "
            "'x'.repeat(55), 'y'.repeat(56), 'z'.repeat(64), 'w'.repeat(1000)].map(md5hex)"))

        report("after_wrong_password", log_in(browser, PASSWORD + "-wrong"))
        report("after_good_password", log_in(browser, PASSWORD))
        report("login_posts", browser.posted_forms("/login"))
        cookies = browser.call("Network.getCookies", {"urls": [BASE + "/"]})["cookies"]
        session_cookie = next((c for c in cookies if c["name"] == "marlosessionid"), {})
        report("session_cookie", session_cookie.get("value", ""))
        report("session_cookie_http_only", session_cookie.get("httpOnly", False))
        report("session_cookie_same_site", session_cookie.get("sameSite", ""))
        report("cookies_seen_by_script", browser.evaluate("document.cookie"))

        browser.evaluate(
            "Array.from(document.querySelectorAll('a')).find(a => a.textContent === 'North')"
            ".click(); true")
        browser.wait_for("location.search === '?bldg=North' && document.readyState === 'complete'"
                         " && document.querySelector('#bldg_area table') !== null")
        report("room_table", browser.evaluate("document.getElementById('bldg_area').innerText"))

        browser.evaluate("document.getElementById('chat_entry').value = '<b>Coffee</b> please';"
                         "document.getElementById('chat_button').click(); true")
        report("chat_from_page", browser.wait_for(
            "(document.getElementById('chat_area').innerText.includes('<b>Coffee</b> please'))"
            " && document.getElementById('chat_area').innerText"))

        # A quiz room's help dialog writes through the same handler.
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        opener.open(BASE + "/chat_handler?room=N1&msg=Need+a+judge+%3Cb%3Enow%3C%2Fb%3E",
                    timeout=10).read()
        report("chat_from_room", browser.wait_for(
            "document.getElementById('chat_area').innerText.includes('Need a judge <b>now</b>')"
            " && document.getElementById('chat_area').innerText", seconds=20))
        report("bold_elements_in_chat",
               browser.evaluate("document.querySelectorAll('#chat_area b').length"))
        browser.screenshot("building-page.png")
        report("chat_posts", browser.posted_forms("/chat_handler"))

        # A link on another site's page, followed with the coordinator's cookie (a top-level
        # navigation carries a SameSite=Lax cookie along).
        target = BASE + "/chat_handler?room=North&msg=Cross+site+words"
        browser.goto("data:text/html," + urllib.parse.quote(
            "<a id='away' href='%s'>A link elsewhere</a>" % target))
        browser.evaluate("document.getElementById('away').click(); true")
        browser.wait_for("location.pathname === '/chat_handler'"
                         " && document.readyState === 'complete'")
        report("cross_site_link", browser.evaluate("document.body.innerText"))

        # Guessing: after a few wrong passwords the login page asks to wait.
        browser.goto(BASE + "/login")
        message = ""
        for _ in range(8):
            log_in(browser, PASSWORD + "-guess")
            message = browser.evaluate("document.getElementById('message').innerText")
            if message:
                break
        report("slowed_message", message)
        browser.screenshot("login-slowed.png")
    finally:
        browser.close()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Drives headless Chromium through the job pages of a running server, and through pages of
another site that try to change a job behind the operator's back.

Usage: jobpagesbrowser.py <base url> <job key> <screenshot folder> <profile folder>

Prints one "key=value" line per finding (values JSON-encoded) for the calling test to check;
exits non-zero when a step could not be done at all.
"""

import json
import sys
import urllib.parse

from devtoolsbrowser import Browser, report

BASE, KEY, SHOTS, PROFILE = sys.argv[1:5]
JOB = BASE + "/Jobs?key=" + KEY
CHANGE = {"key": KEY, "wait": "5", "done": "Y", "ordered": "N",
          "parm0": "http://elsewhere.example/x", "SUBMIT": "Update"}


def data_page(html):
    return "data:text/html," + urllib.parse.quote(html)


def attacker_form():
    """A page of another site whose form posts a change to the job page as soon as it opens."""
    fields = "".join('<input type="hidden" name="%s" value="%s">' % item for item in CHANGE.items())
    return data_page('<form id="f" method="POST" action="%s/Jobs">%s</form>'
                     '<script>document.getElementById("f").submit()</script>' % (BASE, fields))


def attacker_link():
    """A page of another site that fetches the change as a picture's address."""
    return data_page('<img id="i" src="%s/Jobs?%s" onerror="document.title=\'tried\'">'
                     % (BASE, urllib.parse.urlencode(CHANGE)))


def main():
    browser = Browser(PROFILE, SHOTS)
    try:
        browser.attach()
        browser.desktop(900, 700)

        browser.goto(attacker_link())
        report("link_tried", browser.wait_for("document.title === 'tried'"))

        browser.goto(attacker_form())
        browser.wait_for("location.protocol === 'http:' && document.readyState === 'complete'")
        report("cross_site_post", browser.evaluate("document.body.innerText"))

        browser.goto(JOB)
        browser.screenshot("job-page.png")
        browser.evaluate("window.__marker = 1")
        browser.evaluate(
            "document.querySelector('input[name=done]').value = 'Y';"
            "document.querySelector('input[name=wait]').value = '7';"
            "document.querySelector('input[name=SUBMIT]').click(); true")
        browser.wait_for("window.__marker === undefined && document.readyState === 'complete'")
        report("after_own_form", browser.evaluate("location.pathname + location.search"))
        report("done_shown", browser.evaluate("document.querySelector('input[name=done]').value"))
        browser.screenshot("job-page-changed.png")
        report("job_posts", browser.posted_forms("/Jobs"))
    finally:
        browser.close()


if __name__ == "__main__":
    main()

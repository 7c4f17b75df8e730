#!/usr/bin/python3
"""Opens a server's first page in headless Chromium, as a visitor does before any results are
published, and follows where it leads.

Usage: firstpagebrowser.py <base url> <screenshot folder> <profile folder>

Prints one "key=value" line per finding (values JSON-encoded) for the calling test to check.
"""

import sys

from devtoolsbrowser import Browser, report

BASE, SHOTS, PROFILE = sys.argv[1:4]


def main():
    browser = Browser(PROFILE, SHOTS)
    try:
        browser.attach()
        browser.desktop(900, 600)
        browser.goto(BASE + "/")
        browser.wait_for("location.pathname === '/statindex.html' && "
                         "document.readyState === 'complete'")
        report("path", browser.evaluate("location.pathname"))
        report("text", browser.evaluate("document.body.innerText"))
        browser.screenshot("first-page-before-results.png")
    finally:
        browser.close()


if __name__ == "__main__":
    main()

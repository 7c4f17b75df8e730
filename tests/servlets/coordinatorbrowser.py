#!/usr/bin/python3
"""Drives headless Chromium through the coordinator pages of a running server.

Usage: coordinatorbrowser.py <base url> <user> <password> <screenshot folder> <profile folder>

Talks the DevTools protocol over --remote-debugging-pipe (file descriptors 3 and 4), so it needs
nothing but the standard library. Prints one "key=value" line per finding (values JSON-encoded)
for the calling test to check; exits non-zero when a step could not be done at all.
"""

import base64
import fcntl
import json
import os
import subprocess
import sys
import time
import urllib.request

BASE, USER, PASSWORD, SHOTS, PROFILE = sys.argv[1:6]

FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-proxy-server", "--user-data-dir=" + PROFILE, "--remote-debugging-pipe",
    "about:blank",
]


class Browser:
    def __init__(self):
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()
        high_r = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD, 10)
        high_w = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD, 10)

        def child():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.proc = subprocess.Popen(["/usr/bin/chromium"] + FLAGS, preexec_fn=child,
                                     pass_fds=(3, 4), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        for fd in (to_chrome_r, from_chrome_w, high_r, high_w):
            os.close(fd)
        self.out = os.fdopen(to_chrome_w, "wb", buffering=0)
        self.inp = os.fdopen(from_chrome_r, "rb", buffering=0)
        self.buffer = b""
        self.next_id = 0
        self.session = None
        self.events = []

    def _read_message(self):
        while b"\0" not in self.buffer:
            chunk = self.inp.read(65536)
            if not chunk:
                raise RuntimeError("chromium closed the pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        self.out.write(json.dumps(message).encode() + b"\0")
        while True:
            reply = self._read_message()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def attach(self):
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Network.enable")
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": 412, "height": 860, "deviceScaleFactor": 1, "mobile": True})

    def evaluate(self, expression):
        try:
            result = self.call("Runtime.evaluate",
                               {"expression": expression, "returnByValue": True,
                                "awaitPromise": True})
        except RuntimeError:
            return None  # the page is being replaced
        if "exceptionDetails" in result:
            return None
        return result["result"].get("value")

    def wait_for(self, expression, seconds=15):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        return None

    def goto(self, url):
        self.call("Page.navigate", {"url": url})
        self.wait_for("document.readyState === 'complete' && location.href !== 'about:blank'")

    def screenshot(self, name):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(os.path.join(SHOTS, name), "wb") as file:
            file.write(base64.b64decode(data))

    def posted_forms(self):
        forms = []
        for event in self.events:
            if event.get("method") == "Network.requestWillBeSent":
                request = event["params"]["request"]
                if request.get("method") == "POST" and request["url"].endswith("/login"):
                    forms.append(request.get("postData", ""))
        return forms

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def report(key, value):
    print(key + "=" + json.dumps(value), flush=True)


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
    browser = Browser()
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
        report("login_posts", browser.posted_forms())
        cookies = browser.call("Network.getCookies", {"urls": [BASE + "/"]})["cookies"]
        report("session_cookie",
               next((c["value"] for c in cookies if c["name"] == "marlosessionid"), ""))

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
    finally:
        browser.close()


if __name__ == "__main__":
    main()

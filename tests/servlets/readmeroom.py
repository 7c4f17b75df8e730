#!/usr/bin/python3
"""A room machine of the server tests written from the README alone: its section "Room
machines" gives the request, the check value and the answer, and its "What makes a quiz count"
the events of a minimal counted quiz, which this client reads from the README itself.

    readmeroom.py OUTPUT HOST:PORT SHARED_KEY README TN DN RM RD COMMAND [ARGUMENTS]

Commands (each writes "name value" lines to OUTPUT):
    quiz                   sends the README's example quiz, event by event, in its order:
                           "events", "acknowledged", "refused"
    change QN E EC T Q N   sends that one event again with these values: "status"
    wrong-key              sends the example's first event signed with another shared key:
                           "status"

The machine reports as bldgroom "Hall A/Room 3" with the identity key "readme-room" and the
tournament key "District 2026".
"""

import base64
import hashlib
import http.client
import random
import sys
import time
import urllib.parse

CHECKED = ["bldgroom", "key", "tk", "tn", "dn", "rm", "rd", "qn", "e", "n", "t", "q", "ec",
           "p1", "p2"]
MACHINE = {"bldgroom": "Hall A/Room 3", "key": "readme-room", "tk": "District 2026"}
EXAMPLE = "A minimal counted quiz"


def example_events(readme_path):
    """The indented block after the sentence that introduces the example: qn,e,ec,t,q,n."""
    with open(readme_path, encoding="utf-8") as readme:
        lines = readme.read().split("\n")
    events, found = [], False
    for line in lines:
        if not found:
            found = EXAMPLE in line
            continue
        if line.startswith("    "):
            qn, e, ec, t, q, n = line.strip().split(",", 5)
            events.append({"qn": qn, "e": e, "ec": ec, "t": t, "q": q, "n": n})
        elif events:
            break
    return events


def sha1_base64(text):
    return base64.b64encode(hashlib.sha1(text.encode("utf-8")).digest()).decode("ascii")


def send(server, shared_key, game, event, ts, signing_key=None):
    """Status of the request, and whether the answer proves the server's key."""
    fields = dict(MACHINE, **game, **event, p1="", p2="")
    nonce = "".join(random.choice("0123456789") for _ in range(20))
    check = sha1_base64(nonce + (signing_key or shared_key) +
                        "".join(fields[name] for name in CHECKED))
    query = [(name, fields[name]) for name in CHECKED]
    query += [("ts", str(ts)), ("md5", ""), ("nonce", nonce), ("s1s", check)]
    host, port = server.rsplit(":", 1)
    connection = http.client.HTTPConnection(host, int(port), timeout=60)
    try:
        connection.request("GET", "/scoreevent?" + urllib.parse.urlencode(query))
        reply = connection.getresponse()
        body = reply.read().decode("utf-8", "replace")
        return reply.status, body == "sha1sum=" + sha1_base64(nonce + shared_key) + "\n"
    except (OSError, http.client.HTTPException):
        return 0, False
    finally:
        connection.close()


def main(argv):
    output, server, shared_key, readme = argv[1], argv[2], argv[3], argv[4]
    game = dict(zip(["tn", "dn", "rm", "rd"], argv[5:9]))
    command, arguments = argv[9], argv[10:]
    events = example_events(readme)
    start = int(time.time())
    said = []
    if command == "quiz":
        acknowledged = 0
        for i, event in enumerate(events):
            status, proved = send(server, shared_key, game, event, start + 10 * i)
            acknowledged += 1 if status == 200 and proved else 0
        said += ["events %d" % len(events), "acknowledged %d" % acknowledged,
                 "refused %d" % (len(events) - acknowledged)]
    elif command == "change":
        event = dict(zip(["qn", "e", "ec", "t", "q", "n"], arguments))
        status, proved = send(server, shared_key, game, event, start + 1000)
        said.append("status %d" % (status if proved or status != 200 else -1))
    elif command == "wrong-key":
        status, _ = send(server, shared_key, game, events[0], start, signing_key="another key")
        said.append("status %d" % status)
    else:
        print("unknown command %s" % command, file=sys.stderr)
        return 2
    with open(output, "w", encoding="utf-8") as out:
        out.write("".join(line + "\n" for line in said))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

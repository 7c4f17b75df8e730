#!/usr/bin/python3
"""Room machines of the program test: a client of its own, written from the request format
alone, that reports score events to the tournament server and pings it as rooms do.

    roomclient.py HOST:PORT COMMAND [ARGUMENTS]

A score event is one GET of /scoreevent whose check value s1s is the base64 SHA-1 of the
nonce, the shared key (the key built into every copy of the program, which the room machines
hold as the server does) and the texts of bldgroom, key, tk, tn, dn, rm, rd, qn, e, n, t, q, ec,
p1 and p2 as sent; the server answers "sha1sum=" and the base64 SHA-1 of the nonce and the
key. Room r is "Hall r" with the key "room-r", quizzing game Spring / Senior / Room r / 1.

Commands (each prints "name value" lines):
    wait-network SECONDS  sends the probe room's event until it is acknowledged: "network on"
    first-event           room 0's first event: "status", "seconds"
    rooms N M             N rooms at once, each sending its M events one after the other (as
                          its ordered job queue does): "acknowledged", "refused", "p50", "max"
    again                 room 0's first event sent again with a new nonce: "status"
    forged                room 0's event with a check value that does not match: "status"
    ping                  one ping of room 0: "status", then "command" for each line it got
    await-command SECONDS pings room 0 until a command comes: "command" (nothing when none)
"""

import base64
import hashlib
import http.client
import random
import sys
import threading
import time
import urllib.parse

SHARED_KEY = "0byw3n4va1zqc9iv535ftyiu00dqojxs5g6cgbsbkyk"
FIELDS = ["bldgroom", "key", "tk", "tn", "dn", "rm", "rd", "qn", "e", "n", "t", "q", "ec",
          "p1", "p2"]


def room_fields(room, question, event, tournament="Spring"):
    return {
        "bldgroom": "Hall %d" % room, "key": "room-%d" % room, "tk": "TK1",
        "tn": tournament, "dn": "Senior", "rm": "Room %d" % room, "rd": "1",
        "qn": str(question), "e": str(event), "n": "Quizzer %d" % (question % 5),
        "t": str(question % 3), "q": str(question % 5), "ec": "TC", "p1": "", "p2": "",
    }


def sha1_base64(text):
    return base64.b64encode(hashlib.sha1(text.encode("utf-8")).digest()).decode("ascii")


def event_path(fields, key, nonce, check=None):
    if check is None:
        check = sha1_base64(nonce + key + "".join(fields[name] for name in FIELDS))
    query = [(name, fields[name]) for name in FIELDS]
    query += [("ts", "1781600000"), ("md5", ""), ("nonce", nonce), ("s1s", check)]
    return "/scoreevent?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)


def get(server, path):
    host, port = server.rsplit(":", 1)
    connection = http.client.HTTPConnection(host, int(port), timeout=60)
    try:
        connection.request("GET", path)
        reply = connection.getresponse()
        return reply.status, reply.read().decode("utf-8", "replace")
    except (OSError, http.client.HTTPException):
        return 0, ""
    finally:
        connection.close()


def send_event(server, key, fields, check=None):
    """The status, whether the reply proved the key, and the seconds the request took."""
    nonce = str(random.randrange(10**19, 10**20))
    start = time.monotonic()
    status, body = get(server, event_path(fields, key, nonce, check))
    seconds = time.monotonic() - start
    proved = body == "sha1sum=" + sha1_base64(nonce + key) + "\n"
    return status, proved, seconds


def ping(server, room):
    query = {"bldgroom": "Hall %d" % room, "key": "room-%d" % room, "tk": "TK1",
             "tn": "Spring", "dn": "Senior", "rm": "Room %d" % room, "rd": "1", "qn": "20",
             "rhv": "4.2 L56", "ts": "1781600100", "jp": "0"}
    status, body = get(server, "/pingmsg?" + urllib.parse.urlencode(query))
    return status, [line for line in body.split("\n") if line]


def main(argv):
    server, command, key = argv[1], argv[2], SHARED_KEY
    if command == "wait-network":
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            status, proved, _ = send_event(server, key, room_fields(99, 1, 0, "Probe"))
            if status == 200 and proved:
                print("network on")
                return 0
            time.sleep(0.2)
        return 1
    if command == "first-event":
        status, proved, seconds = send_event(server, key, room_fields(0, 1, 0))
        print("status %d" % (status if proved or status != 200 else -1))
        print("seconds %.3f" % seconds)
        return 0
    if command == "rooms":
        rooms, events = int(argv[3]), int(argv[4])
        results = [[] for _ in range(rooms)]

        def run(room):
            # Room 0 sent its first event already; it sends it again like the others.
            for i in range(events):
                results[room].append(send_event(server, key, room_fields(room, i + 1, 0)))

        threads = [threading.Thread(target=run, args=(room,)) for room in range(rooms)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        outcomes = [outcome for room in results for outcome in room]
        seconds = sorted(outcome[2] for outcome in outcomes)
        print("acknowledged %d" % sum(1 for s, p, _ in outcomes if s == 200 and p))
        print("refused %d" % sum(1 for s, p, _ in outcomes if not (s == 200 and p)))
        print("p50 %.3f" % seconds[len(seconds) // 2])
        print("max %.3f" % seconds[-1])
        return 0
    if command == "again":
        status, proved, _ = send_event(server, key, room_fields(0, 1, 0))
        print("status %d" % (status if proved or status != 200 else -1))
        return 0
    if command == "forged":
        fields = room_fields(0, 1, 0)
        check = sha1_base64("0" + key + "".join(fields[name] for name in FIELDS))
        fields["n"] = "Mallory"
        status, _, _ = send_event(server, key, fields, check)
        print("status %d" % status)
        return 0
    if command == "ping":
        status, commands = ping(server, 0)
        print("status %d" % status)
        for line in commands:
            print("command %s" % line)
        return 0
    if command == "await-command":
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            status, commands = ping(server, 0)
            if commands:
                for line in commands:
                    print("command %s" % line)
                return 0
            time.sleep(0.2)
        return 1
    print("unknown command %s" % command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env bash
# Starts the test web server on a free loopback port and checks its replies with curl, the
# way a browser or a room machine sees them.
#   httptestserver_test.sh PATH_TO_HTTPTESTSERVER
# With RH_NO_FAULT_TRANSLATION=1 in the environment (the thread-sanitizer build) the faulting
# servlet is not asked for: a fault there ends the process.
set -u
server_program=$1
work=$(mktemp -d)
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then kill -TERM "$server_pid" 2>/dev/null; wait "$server_pid"; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/web/folder"
printf '<HTML><BODY>Index\r\n</BODY></HTML>\n' > "$work/web/index.html"
printf 'GIF89a\001\000\001\000' > "$work/web/logo.gif"

"$server_program" 0 "$work/web" > "$work/server.out" 2> "$work/server.err" &
server_pid=$!
port=
for _ in $(seq 1 200); do
    port=$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
done
if [ -z "$port" ]; then echo "FAIL: the server did not start"; cat "$work/server.err"; exit 1; fi
base="http://127.0.0.1:$port"

failures=0
# expect NAME TEXT REPLY: the reply holds TEXT.
expect() {
    if printf '%s' "$3" | grep -qF -- "$2"; then
        echo "ok   $1: $2"
    else
        echo "FAIL $1: no \"$2\" in:"; printf '%s\n' "$3" | head -20
        failures=$((failures + 1))
    fi
}
fetch() { curl -si --max-time 10 "$@"; }

reply=$(fetch "$base/HttpStatus")
expect status "HTTP/1.1 200 OK" "$reply"
expect status "Server: Brisane 4.2 L56" "$reply"
expect status "Connection: keep-alive" "$reply"
reply=$(fetch -H "Connection: close" "$base/HttpStatus")
expect status-close "Connection: close" "$reply"

reply=$(fetch -X PUT "$base/HttpStatus")
expect put "HTTP/1.1 404 Not Found" "$reply"
expect put "ERROR 404 - Illegal request type" "$reply"

reply=$(fetch "$base/httpstatus")
expect wrong-case "ERROR 404 - Page Not Found" "$reply"

reply=$(fetch --path-as-is "$base/a/../index.html")
expect dot-dot "HTTP/1.1 404 Not Found" "$reply"
expect dot-dot "ERROR 404 - Page Not Found" "$reply"

exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET x HTTP/1.0\r\n\r\n' >&3
reply=$(timeout 10 cat <&3)
exec 3<&-
expect bare-path "ERROR 404 - Page Not Found" "$reply"

curl -s --max-time 10 -o "$work/got.html" "$base/"
if cmp -s "$work/got.html" "$work/web/index.html"; then
    echo "ok   root: index.html byte for byte"
else
    echo "FAIL root: the reply differs from index.html"; failures=$((failures + 1))
fi

reply=$(curl -s --max-time 10 -D - -o /dev/null "$base/logo.gif")
expect gif "Content-Type: image/gif" "$reply"

reply=$(fetch "$base/folder")
expect folder "HTTP/1.1 400 Bad Request" "$reply"
expect folder "Content-Length: 0" "$reply"

if [ "${RH_NO_FAULT_TRANSLATION:-0}" != 1 ]; then
    reply=$(fetch "$base/fault")
    expect fault "HTTP/1.1 500 Internal Server Error" "$reply"
    reply=$(fetch "$base/HttpStatus")
    expect after-fault "HTTP/1.1 200 OK" "$reply"
fi

reply=$(fetch --interface 127.0.0.2 "$base/echo?room=4")
expect remote-host "remotehost=127.0.0.2" "$reply"
expect remote-host "param room=4" "$reply"

reply=$(fetch -c "$work/cookies" "$base/session")
expect session "Set-Cookie: marlosessionid=" "$reply"
reply=$(fetch -b "$work/cookies" "$base/session")
expect session "known session" "$reply"

kill -TERM "$server_pid"
if wait "$server_pid"; then
    echo "ok   stop: the server ended"
else
    echo "FAIL stop: exit status $?"; failures=$((failures + 1))
fi
server_pid=
[ "$failures" -eq 0 ]

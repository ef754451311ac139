#!/usr/bin/env bash
# Peak memory (maximum resident set, /usr/bin/time) of one time request and one holiday download,
# each against a plain answer and against a body that never ends, served by server.py on
# 127.0.0.1; and how many body bytes the server got out before the client hung up.
#
#     bench/smallreads/run.sh [build folder]     (default: build; needs smallreads_bench built)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
bench=$build/bin/smallreads_bench # beside the plugins, as Vantor is
export QT_QPA_PLATFORM=offscreen

log=$(mktemp)
python3 "$here/server.py" > "$log" &
server=$!
trap 'kill $server; rm -f "$log"' EXIT
while [ ! -s "$log" ]; do sleep 0.05; done
port=$(head -1 "$log")

printf '%-8s %-8s %10s %14s  %s\n' what body "peak KiB" "server sent" outcome
for what in time holiday; do
    for body in plain endless; do
        case $what in
        time) path=static/time/beijingtime.html ;;
        holiday) path=chinese-days.json ;;
        esac
        [ "$body" = endless ] && path=endless/$path
        before=$(wc -l < "$log")
        report=$( { /usr/bin/time -f 'peak %M' "$bench" "$what" "http://127.0.0.1:$port/$path"; } 2>&1)
        # The server notes the count once it sees the client gone.
        for _ in $(seq 100); do [ "$(wc -l < "$log")" -gt "$before" ] && break; sleep 0.05; done
        sent=$(tail -n +"$((before + 1))" "$log" | awk '{print $2}' | head -1)
        peak=$(sed -n 's/^peak //p' <<< "$report")
        outcome=$(grep -E '^(time|holiday):' <<< "$report" | head -1)
        printf '%-8s %-8s %10s %14s  %s\n' "$what" "$body" "$peak" "$sent" "$outcome"
    done
done

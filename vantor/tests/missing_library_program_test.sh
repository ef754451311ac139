#!/usr/bin/env bash
# Vantor itself with the memo book's library unloadable (a broken libsqlcipher.so.0 first on the
# library path): it shows its window, its first looks at the memo book after the first paint
# (today's hint, the marks, the reminders) find the library missing and say so, and the program
# runs on instead of aborting. Its "提示" box waits for a click, so the test ends it once the
# reminders have said that they cannot read the memo book.
#   missing_library_program_test.sh <Vantor>
set -uo pipefail
vantor="${1:?Vantor}"
scratch="$(mktemp -d)"
mkdir -m 700 "$scratch/runtime" "$scratch/broken"
: >"$scratch/broken/libsqlcipher.so.0"

LD_LIBRARY_PATH="$scratch/broken" XDG_RUNTIME_DIR="$scratch/runtime" HOME="$scratch" \
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 VANTOR_QUIT_AFTER_SHOW=memo \
    "$vantor" >"$scratch/out" 2>"$scratch/err" &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT

# The reminders look at the memo book a second after the window is up.
for _ in $(seq 600); do
    grep -q "reminders cannot read the memo book" "$scratch/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
failed=0
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "Vantor ended (status $?) instead of running on without its memo book" >&2
    failed=1
fi
grep -qx mapped "$scratch/out" || { echo "Vantor never showed its window" >&2; failed=1; }
for said in "libsqlcipher.so.0, which cannot be loaded" "reminders cannot read the memo book"; do
    grep -q "$said" "$scratch/err" || { echo "Vantor did not say: $said" >&2; failed=1; }
done
[ "$failed" -eq 0 ] || cat "$scratch/err" >&2
exit "$failed"

#!/usr/bin/env bash
# The memo date reader under libFuzzer for a bounded time.
# Usage: run_notedate_fuzz.sh <work folder> [seconds]
source "$(dirname "$0")/../../../../testsupport/fuzz.sh" "$@"

# Seeds: the forms the reader takes, and near misses.
printf '2026-12-12' >"$work/corpus/plain"
printf ' 2026/2/9 8:30 ' >"$work/corpus/slashes"
printf '2026\xe5\xb9\xb412\xe6\x9c\x8812\xe6\x97\xa5 23:59:59' >"$work/corpus/chinese"
printf '\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96-02-30T00:00' >"$work/corpus/fullwidth"

fuzz_build notedate_fuzz "$here/notedate_fuzz.cpp" "$here/../notedate.cpp"
fuzz_run notedate_fuzz -max_len=256

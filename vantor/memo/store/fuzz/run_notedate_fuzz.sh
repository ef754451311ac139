#!/usr/bin/env bash
# Builds the memo date reader's fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# it for a bounded time. Usage: run_notedate_fuzz.sh <work folder> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?work folder}"
seconds="${2:-20}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$work/corpus"

# Seeds: the forms the reader takes, and near misses.
printf '2026-12-12' >"$work/corpus/plain"
printf ' 2026/2/9 8:30 ' >"$work/corpus/slashes"
printf '2026\xe5\xb9\xb412\xe6\x9c\x8812\xe6\x97\xa5 23:59:59' >"$work/corpus/chinese"
printf '\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x96-02-30T00:00' >"$work/corpus/fullwidth"

"$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    $(pkg-config --cflags Qt6Core) -I"$here/.." \
    "$here/notedate_fuzz.cpp" "$here/../notedate.cpp" \
    $(pkg-config --libs Qt6Core) -o "$work/notedate_fuzz"

cd "$work"
./notedate_fuzz -max_total_time="$seconds" -max_len=256 -timeout=10 -print_final_stats=1 corpus

#!/usr/bin/env bash
# Builds the holiday file reader's fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report) and runs it for a bounded time.
# Usage: run_fuzzer.sh <work folder> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?work folder}"
seconds="${2:-20}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$work/corpus"

# Seeds: a good file, the odd shapes the reader must refuse.
printf '{"holidays":{"2026-10-01":"National Day,国庆节,3"},"workdays":{"2026-10-10":"National Day,国庆节,3"}}' >"$work/corpus/good"
printf '{"holidays":{"2026-10-10":"a,b"},"workdays":{"2026-10-10":"a,b"}}' >"$work/corpus/both"
printf '{"holidays":{"2026-02-30":"x,y"},"workdays":{}}' >"$work/corpus/date"
printf '[1,2,{"holidays":null}]' >"$work/corpus/array"

"$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined \
    $(pkg-config --cflags Qt6Core) -I"$here/.." \
    "$here/holidayfile_fuzzer.cpp" "$here/../holidayfile.cpp" \
    $(pkg-config --libs Qt6Core) -o "$work/holidayfile_fuzzer"

"$work/holidayfile_fuzzer" -max_total_time="$seconds" -max_len=100000 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus"

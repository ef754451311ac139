#!/usr/bin/env bash
# Builds torvel's scheduler fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) and runs it
# for a bounded time. Usage: run_scheduler_fuzz.sh <work folder> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?work folder}"
seconds="${2:-20}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$work/corpus"

# Seeds: the defaults of the window, a clock time, and typed texts that must be refused.
printf '\x00\x00\x00\x00\n\n0\n5' >"$work/corpus/default-delay"
printf '\x01\x02\x00\x1e7\n5\n0\n5' >"$work/corpus/clock-time"
printf '\x00\x00\x10\x00\n\n1e999\n-1e999' >"$work/corpus/no-number"
printf '\x00\x00\x10\x00\n\n546\n7' >"$work/corpus/largest"
printf '\x07\x00\x10\x00\n\n0\n0' >"$work/corpus/immediate"

"$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    $(pkg-config --cflags Qt6Core) -I"$here/.." \
    "$here/scheduler_fuzz.cpp" "$here/../scheduler.cpp" \
    $(pkg-config --libs Qt6Core) -o "$work/scheduler_fuzz"

"$work/scheduler_fuzz" -max_total_time="$seconds" -max_len=256 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus"

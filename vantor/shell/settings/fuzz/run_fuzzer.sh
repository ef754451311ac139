#!/usr/bin/env bash
# Builds the Setting.ini reader's fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time; a crash, a leak or undefined
# behaviour fails the run. Usage: run_fuzzer.sh <work folder> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?work folder}"
seconds="${2:-20}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$work/corpus"

# Seeds: what the dialog writes, and the odd shapes the reader must take.
printf 'Autostart=1\r\nprovince=\xba\xfe\xc4\xcf\r\ncity=6\r\n' >"$work/corpus/saved"
printf 'city=city=-32768\rprovince=province=\n\n' >"$work/corpus/odd"
printf 'province=\x81\xff\x81\x00city=99999\r\n' >"$work/corpus/bytes"

# Undefined behaviour stops the run like a crash, instead of a line on standard error.
"$cxx" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    $(pkg-config --cflags Qt6Core) -I"$here/.." \
    "$here/settings_fuzzer.cpp" "$here/../settingsfile.cpp" \
    $(pkg-config --libs Qt6Core) -o "$work/settings_fuzzer"

# Inputs up to 80 KB: past the reader's 64 KB line cap and across several of its 16 KB reads.
"$work/settings_fuzzer" -max_total_time="$seconds" -max_len=80000 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus"

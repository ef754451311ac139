#!/usr/bin/env bash
# Builds the Date-header fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) and runs it for
# a bounded time. Usage: run_httpdate_fuzz.sh <work dir> [seconds]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?work dir}"
seconds="${2:-20}"
mkdir -p "$work/corpus"
cp -n "$here"/fuzz_corpus/* "$work/corpus/" 2>/dev/null || true
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I "$here/.." "$here/httpdate_fuzz.cpp" "$here/../httpdate.cpp" -o "$work/httpdate_fuzz"
cd "$work"
./httpdate_fuzz -max_total_time="$seconds" -max_len=256 -print_final_stats=1 corpus

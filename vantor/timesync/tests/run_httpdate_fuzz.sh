#!/usr/bin/env bash
# The Date-header reader under libFuzzer for a bounded time.
# Usage: run_httpdate_fuzz.sh <work folder> [seconds]
source "$(dirname "$0")/../../../testsupport/fuzz.sh" "$@"

cp -n "$here"/fuzz_corpus/* "$work/corpus/" 2>/dev/null || true

fuzz_build httpdate_fuzz "$here/httpdate_fuzz.cpp" "$here/../httpdate.cpp"
fuzz_run httpdate_fuzz -max_len=256

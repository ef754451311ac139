#!/usr/bin/env bash
# The Setting.ini reader under libFuzzer for a bounded time.
# Usage: run_fuzzer.sh <work folder> [seconds]
source "$(dirname "$0")/../../../../testsupport/fuzz.sh" "$@"

# Seeds: what the dialog writes, and the odd shapes the reader must take.
printf 'Autostart=1\r\nprovince=\xba\xfe\xc4\xcf\r\ncity=6\r\n' >"$work/corpus/saved"
printf 'city=city=-32768\rprovince=province=\n\n' >"$work/corpus/odd"
printf 'province=\x81\xff\x81\x00city=99999\r\n' >"$work/corpus/bytes"

fuzz_build settings_fuzzer "$here/settings_fuzzer.cpp" "$here/../settingsfile.cpp"
# Inputs up to 80 KB: past the reader's 64 KB line cap and across several of its 16 KB reads.
fuzz_run settings_fuzzer -max_len=80000

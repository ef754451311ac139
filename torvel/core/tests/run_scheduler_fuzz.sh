#!/usr/bin/env bash
# torvel's scheduler under libFuzzer for a bounded time.
# Usage: run_scheduler_fuzz.sh <work folder> [seconds]
source "$(dirname "$0")/../../../testsupport/fuzz.sh" "$@"

# Seeds: the defaults of the window, a clock time, and typed texts that must be refused.
printf '\x00\x00\x00\x00\n\n0\n5' >"$work/corpus/default-delay"
printf '\x01\x02\x00\x1e7\n5\n0\n5' >"$work/corpus/clock-time"
printf '\x00\x00\x10\x00\n\n1e999\n-1e999' >"$work/corpus/no-number"
printf '\x00\x00\x10\x00\n\n546\n7' >"$work/corpus/largest"
printf '\x07\x00\x10\x00\n\n0\n0' >"$work/corpus/immediate"

fuzz_build scheduler_fuzz -I"$here/../../../common/clock" "$here/scheduler_fuzz.cpp" "$here/../scheduler.cpp"
fuzz_run scheduler_fuzz -max_len=256

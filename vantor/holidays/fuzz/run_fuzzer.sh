#!/usr/bin/env bash
# The holiday file reader under libFuzzer for a bounded time.
# Usage: run_fuzzer.sh <work folder> [seconds]
source "$(dirname "$0")/../../../testsupport/fuzz.sh" "$@"

# Seeds: a good file, the odd shapes the reader must refuse.
printf '{"holidays":{"2026-10-01":"National Day,国庆节,3"},"workdays":{"2026-10-10":"National Day,国庆节,3"}}' >"$work/corpus/good"
printf '{"holidays":{"2026-10-10":"a,b"},"workdays":{"2026-10-10":"a,b"}}' >"$work/corpus/both"
printf '{"holidays":{"2026-02-30":"x,y"},"workdays":{}}' >"$work/corpus/date"
printf '[1,2,{"holidays":null}]' >"$work/corpus/array"

fuzz_build holidayfile_fuzzer "$here/holidayfile_fuzzer.cpp" "$here/../holidayfile.cpp"
fuzz_run holidayfile_fuzzer -max_len=100000

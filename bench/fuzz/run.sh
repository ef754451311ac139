#!/usr/bin/env bash
# Runs every fuzz target of the tree for the same time each and prints, per target, how many
# inputs it ran, how many per second, and whether it crashed.
#
#     bench/fuzz/run.sh [seconds per target] [work folder] [part of a target's path]
#
# The last argument picks the targets whose script path contains it (for a longer run of one
# slow target).
#
# A fuzz target is found by its script: any file named run_*fuzz*.sh in the source tree that
# takes "<work folder> [seconds]", builds its libFuzzer program (named *_fuzz or *_fuzzer) into
# that folder and runs it there for that many seconds with -print_final_stats=1. New targets
# that follow this join without changes here. The short bounded runs of the tests call the same
# scripts. Crashes: libFuzzer stops at the first one, so a target shows 0 or 1; the input that
# crashed it is left in its work folder (crash-*, leak-*, timeout-*, oom-*).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
work="$(mkdir -p "${2:-$root/build/bench/fuzz}" && cd "${2:-$root/build/bench/fuzz}" && pwd)"
only="${3:-}"

mapfile -t scripts < <(cd "$root" && find . -path ./build -prune -o -path './build-*' -prune \
    -o -path ./bench -prune -o -path ./.git -prune -o -type f -name 'run_*fuzz*.sh' -print | sort)
if [ "${#scripts[@]}" -eq 0 ]; then
    echo "no fuzz targets found" >&2
    exit 1
fi

printf '%-44s %12s %10s %8s\n' target execs exec/s crashes
failed=0
for script in "${scripts[@]}"; do
    script="${script#./}"
    [ -n "$only" ] && [[ "$script" != *"$only"* ]] && continue
    name="$(dirname "$script" | tr / _)_$(basename "$script" .sh)"
    dir="$work/$name"
    rm -rf "$dir"
    mkdir -p "$dir"
    log="$dir/run.log"
    (cd "$dir" && "$root/$script" "$dir" "$seconds") >"$log" 2>&1
    status=$?
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    crashes="$(find "$dir" -maxdepth 2 -type f \( -name 'crash-*' -o -name 'leak-*' \
        -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
    if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then
        crashes="failed ($status)" # did not build or run; see run.log
    fi
    [ "$crashes" != 0 ] && failed=1
    printf '%-44s %12s %10s %8s\n' "$(dirname "$script")" "${execs:--}" "${rate:--}" "$crashes"
done
echo "logs and any crashing inputs: $work"
exit "$failed"

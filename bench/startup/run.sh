#!/usr/bin/env bash
# Start-up of Vantor against a minimal six-tab Qt Widgets program, both from exec to their window
# first painted, as whole processes under Xvfb. Prints the median wall time and peak memory of
# each over RUNS runs (and the fastest run, which a busy machine disturbs least), and the ratios
# (targets: wall at most 1.2, peak memory at most 1.3). Every run must have painted its window
# (the program says "painted") and ended with status 0; otherwise the script says which program
# failed and ends with status 1.
#   bench/startup/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${RUNS:-15}
export QTWEBENGINE_DISABLE_SANDBOX=1 VANTOR_QUIT_AFTER_SHOW=1

if [ -z "${DISPLAY:-}" ]; then
    display=:$((120 + RANDOM % 50))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

scratch=$(mktemp)
output=$(mktemp)
# A runtime folder of its own: a Vantor the user has open would otherwise take over every start.
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
trap 'rm -f "$scratch" "$output"; rm -rf "$runtime"; kill ${xvfb:-} 2>/dev/null || true' EXIT

# measure <program>: prints "<median seconds> <median peak KiB>"
measure() {
    local times=() mems=()
    "$1" >/dev/null 2>&1 || true # warm the file cache
    for _ in $(seq "$runs"); do
        local start end
        start=$EPOCHREALTIME
        local status=0
        /usr/bin/time -o "$scratch" -f '%M' "$1" >"$output" 2>/dev/null || status=$?
        end=$EPOCHREALTIME
        if [ "$status" -ne 0 ] || ! grep -qx painted "$output"; then
            echo "$1: a run did not paint its window and end cleanly (status $status)" >&2
            exit 1
        fi
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}')")
        mems+=("$(tail -1 "$scratch")")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%s %s ", a[int((NR+1)/2)], a[1]}'
    printf '%s\n' "${mems[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

vantor=$(measure "$build/bin/Vantor") || exit 1
sixtabs=$(measure "$build/bin/bench-sixtabs") || exit 1
read -r vt vfast vm <<<"$vantor"
read -r bt bfast bm <<<"$sixtabs"
printf 'Vantor         %6.3f s (fastest %6.3f s)  %7d KiB\n' "$vt" "$vfast" "$vm"
printf 'six-tab window %6.3f s (fastest %6.3f s)  %7d KiB\n' "$bt" "$bfast" "$bm"
awk -v a="$vt" -v b="$bt" -v c="$vm" -v d="$bm" -v e="$vfast" -v f="$bfast" \
    'BEGIN {printf "ratio: wall %.2f (fastest runs %.2f; target <= 1.2), peak memory %.2f (target <= 1.3)\n", a/b, e/f, c/d}'

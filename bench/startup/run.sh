#!/usr/bin/env bash
# Start-up of Vantor against a minimal six-tab Qt Widgets program, both as whole processes under
# Xvfb, started by bench-launch: wall time from exec to the main window mapped (first on screen:
# each program says "mapped" at the window's first expose), and to the window painted whole (each
# says "painted" once its first paint has been shown), and peak memory. Prints the medians over
# RUNS runs (and the fastest run, which a busy machine disturbs least), the ratios (targets:
# wall to the window mapped at most 1.2, peak memory at most 1.3), and for reference the ratios
# to the window painted whole and to the process's exit, which adds tearing the window down.
# Then Vantor alone again, ending once its first look at the memo book after the first paint has
# finished (VANTOR_QUIT_AFTER_SHOW=memo): its peak memory with the memo book's encryption loaded,
# against the six-tab window's.
# Every run must have mapped and painted its window and ended with status 0; otherwise the
# script says which program failed and ends with status 1.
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

# A runtime folder of its own: a Vantor the user has open would otherwise take over every start.
# On a tmpfs where there is one, as a desktop session's runtime folder is.
runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
export XDG_RUNTIME_DIR=$runtime
trap 'rm -rf "$runtime"; kill ${xvfb:-} 2>/dev/null || true' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The two programs take turns, run by run, so that a change in the machine's load over the
# measurement weighs on both alike.
programs=("$build/bin/Vantor" "$build/bin/bench-sixtabs")
declare -A mapped painted ended mems
for program in "${programs[@]}"; do
    "$program" >/dev/null 2>&1 || true # warm the file cache
done
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        if ! line=$("$build/bin/bench-launch" "$program" 2>&1); then
            echo "$line" >&2
            exit 1
        fi
        read -r a p e m <<<"$line"
        mapped[$program]+="$a"$'\n'
        painted[$program]+="$p"$'\n'
        ended[$program]+="$e"$'\n'
        mems[$program]+="$m"$'\n'
    done
done

# summary <program>: "<median to mapped> <fastest to mapped> <median KiB> <median to painted>
# <median to exit>"
summary() {
    printf '%s %s %s %s %s\n' "$(printf '%s' "${mapped[$1]}" | median)" \
        "$(printf '%s' "${mapped[$1]}" | sort -n | head -1)" \
        "$(printf '%s' "${mems[$1]}" | median)" "$(printf '%s' "${painted[$1]}" | median)" \
        "$(printf '%s' "${ended[$1]}" | median)"
}
vantor=$(summary "${programs[0]}")
sixtabs=$(summary "${programs[1]}")
read -r vt vfast vm vp ve <<<"$vantor"
read -r bt bfast bm bp be <<<"$sixtabs"
printf 'Vantor         mapped %6.3f s (fastest %6.3f s)  %7d KiB  painted %6.3f s  exit %6.3f s\n' \
    "$vt" "$vfast" "$vm" "$vp" "$ve"
printf 'six-tab window mapped %6.3f s (fastest %6.3f s)  %7d KiB  painted %6.3f s  exit %6.3f s\n' \
    "$bt" "$bfast" "$bm" "$bp" "$be"
awk -v a="$vt" -v b="$bt" -v c="$vm" -v d="$bm" -v e="$vfast" -v f="$bfast" -v g="$vp" -v h="$bp" \
    -v i="$ve" -v j="$be" \
    'BEGIN {printf "ratio: wall to mapped %.2f (fastest runs %.2f; target <= 1.2), peak memory %.2f (target <= 1.3); to painted whole %.2f, to exit %.2f\n", a/b, e/f, c/d, g/h, i/j}'

# Peak memory once the first memo read has finished.
memo_mems=""
for _ in $(seq "$runs"); do
    if ! line=$(VANTOR_QUIT_AFTER_SHOW=memo "$build/bin/bench-launch" "${programs[0]}" 2>&1); then
        echo "$line" >&2
        exit 1
    fi
    read -r _ _ _ m <<<"$line"
    memo_mems+="$m"$'\n'
done
mm=$(printf '%s' "$memo_mems" | median)
awk -v a="$mm" -v b="$bm" \
    'BEGIN {printf "after the first memo read: Vantor %d KiB, ratio to the six-tab window %.2f\n", a, a/b}'

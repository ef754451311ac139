#!/usr/bin/env bash
# Start-up of torvel against kshutdown, started the same way in the same run: wall time from
# starting the process until its first window is mapped, and peak memory (VmHWM) once that
# window has been painted. Prints the median of each and the ratios torvel / kshutdown
# (target: at most 0.5 for both).
#
#   bench/torvel/run.sh [path/to/torvel]      (default build/bin/torvel; RUNS=7 by default)
#
# Both programs run under an Xvfb of their own, on a private session bus, with the system bus
# pointed at nothing, and a fresh HOME and runtime folder; neither is ever asked to act.
set -euo pipefail
cd "$(dirname "$0")/../.."
torvel=${1:-build/bin/torvel}
runs=${RUNS:-7}
settle=${SETTLE:-0.3} # seconds after the window maps before memory is read (painting done)

for tool in Xvfb xdotool dbus-daemon kshutdown; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (scripts/setup)" >&2; exit 1; }
done
[ -x "$torvel" ] || { echo "run.sh: $torvel not built" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
for _ in $(seq 50); do
    n=$((400 + RANDOM % 200))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')
read -r address buspid <<<"$bus"
pids+=("$buspid")
export DBUS_SESSION_BUS_ADDRESS=$address
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-system-bus
export VANTOR_TEST=1 # torvel: never the machine's system bus
unset TORVEL_QUIT_AFTER_SHOW

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# measure <name> <command...>: prints "<ms> <kB>"
measure() {
    local name=$1
    shift
    local home="$work/home-$name-$RANDOM"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    local start end pid win=""
    start=$(now_ms)
    HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/.config "$@" >"$home/log" 2>&1 &
    pid=$!
    for _ in $(seq 2000); do
        win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.005
    done
    end=$(now_ms)
    if [ -z "$win" ]; then
        echo "run.sh: $name showed no window; its last output:" >&2
        tail -5 "$home/log" >&2
        kill "$pid" 2>/dev/null || true
        return 1
    fi
    sleep "$settle"
    local hwm
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$((end - start)) $hwm"
}

# A start that crashes before showing its window (kshutdown now and then aborts at start under
# Xvfb) is reported and tried again, up to three times.
measure_retry() {
    measure "$@" || measure "$@" || measure "$@"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# One unmeasured start of each, so that both find the disk cache warm.
measure_retry torvel "$torvel" >/dev/null
measure_retry kshutdown kshutdown >/dev/null

: >"$work/torvel"
: >"$work/kshutdown"
for i in $(seq "$runs"); do
    measure_retry torvel "$torvel" >>"$work/torvel"
    measure_retry kshutdown kshutdown >>"$work/kshutdown"
done

t_ms=$(cut -d' ' -f1 "$work/torvel" | median)
t_kb=$(cut -d' ' -f2 "$work/torvel" | median)
k_ms=$(cut -d' ' -f1 "$work/kshutdown" | median)
k_kb=$(cut -d' ' -f2 "$work/kshutdown" | median)

# The quit-after-show switch as a second view of torvel alone.
HOME=$work XDG_RUNTIME_DIR=$work TORVEL_QUIT_AFTER_SHOW=1 \
    /usr/bin/time -o "$work/time" -f "%e %M" "$torvel" >/dev/null 2>&1 || true
q=$(tail -1 "$work/time")

printf 'runs per program: %s (medians)\n' "$runs"
printf '%-10s %8s ms to window %8s kB peak memory\n' torvel "$t_ms" "$t_kb" kshutdown "$k_ms" "$k_kb"
awk -v a="$t_ms" -v b="$k_ms" 'BEGIN {printf "time ratio   torvel/kshutdown = %.2f (target <= 0.50)\n", a / b}'
awk -v a="$t_kb" -v b="$k_kb" 'BEGIN {printf "memory ratio torvel/kshutdown = %.2f (target <= 0.50)\n", a / b}'
printf 'torvel with TORVEL_QUIT_AFTER_SHOW=1 under /usr/bin/time: %s s, %s kB max RSS\n' $q

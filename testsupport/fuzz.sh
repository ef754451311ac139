# Sourced by every run_*fuzz*.sh: the arguments they all take, and the build and run of a
# libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer. Undefined
# behaviour stops a run like a crash; so do a leak, a time-out of 10 s and 2 GB of memory.
#
#     source .../testsupport/fuzz.sh "$@"     # <work folder> [seconds, 20 by default]
#     printf ... >"$work/corpus/<seed>"        # the target's seeds
#     fuzz_build <name> <sources...>           # builds $work/<name> (Qt Core at hand)
#     fuzz_run <name> [libFuzzer options...]   # runs it on $work/corpus for the time given
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${1:?work folder}"
seconds="${2:-20}"
mkdir -p "$work/corpus"

fuzz_build() {
    local name="$1"
    shift
    # shellcheck disable=SC2046 # pkg-config's words are meant to be split
    "${CXX_FUZZ:-clang++}" -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
        -fno-sanitize-recover=all $(pkg-config --cflags Qt6Core) -I"$here/.." "$@" \
        $(pkg-config --libs Qt6Core) -o "$work/$name"
}

fuzz_run() {
    local name="$1"
    shift
    cd "$work"
    "./$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$@" corpus
}

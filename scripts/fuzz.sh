#!/bin/bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each for a bounded number of inputs, from its seed corpus in fuzz/corpus/.
#   ./scripts/fuzz.sh [inputs] [target...]
# Targets: replyparser, replydecoder, scenefile and firmwareimage, 1000000 inputs each by default,
# and windowreplies, the loaded window's whole road of a reply, 100000; inputs sets one bound for all.
# FUZZ_JOBS (default 1) targets run at once. New inputs go to build-fuzz/corpus/<target>/, a crashing
# input to build-fuzz/crashes/<target>/, each run's output to build-fuzz/fuzz_<target>.log. Fails when
# any target found a fault.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUNS=${1:-}
[ $# -gt 0 ] && shift
TARGETS=${*:-replyparser replydecoder scenefile firmwareimage windowreplies}
JOBS=${FUZZ_JOBS:-1}
./scripts/install-deps.sh clang libclang-rt-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMIROVA_TESTS=ON -DMIROVA_FUZZ=ON >/dev/null
for target in $TARGETS; do
    cmake --build build-fuzz --parallel 3 --target "fuzz_$target"
done

bound() {
    if [ -n "$RUNS" ]; then
        echo "$RUNS"
    elif [ "$1" = windowreplies ]; then
        echo 100000
    else
        echo 1000000
    fi
}

# The window target takes the decoder's inputs.
seeds() {
    if [ "$1" = windowreplies ]; then
        echo "$ROOT/fuzz/corpus/replydecoder"
    else
        echo "$ROOT/fuzz/corpus/$1"
    fi
}

run() {
    target=$1
    runs=$(bound "$target")
    mkdir -p "build-fuzz/corpus/$target" "build-fuzz/crashes/$target"
    log="$ROOT/build-fuzz/fuzz_$target.log"
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    start=$(date +%s)
    status=0
    # Leaks are the sanitized test suite's to find: Qt's caches would end every run here.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$ROOT/build-fuzz/fuzz/fuzz_$target" -runs="$runs" -artifact_prefix="$ROOT/build-fuzz/crashes/$target/" \
        "$ROOT/build-fuzz/corpus/$target" "$(seeds "$target")" >"$log" 2>&1 || status=1
    echo "fuzz_$target, $runs inputs: $(grep -E '^Done [0-9]+ runs' "$log" || echo 'stopped early')," \
        "$(($(date +%s) - start)) s in all, load average $load at the start and" \
        "$(cut -d' ' -f1-3 /proc/loadavg) at the end," \
        "$(ls "build-fuzz/crashes/$target" | wc -l) crashing inputs in build-fuzz/crashes/$target"
    return $status
}

status=0
running=0
for target in $TARGETS; do
    if [ "$running" -ge "$JOBS" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    run "$target" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status

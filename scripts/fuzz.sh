#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ and runs each for a bounded number of inputs, from its seed corpus in fuzz/corpus/.
#   ./scripts/fuzz.sh [inputs] [target...]    (default 1000000 inputs; targets: replyparser
#                                               replydecoder scenefile firmwareimage)
# New inputs go to build-fuzz/corpus/<target>/, a crashing input to build-fuzz/crashes/<target>/,
# each run's output to build-fuzz/fuzz_<target>.log. Fails when any target found a fault.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
RUNS=${1:-1000000}
[ $# -gt 0 ] && shift
TARGETS=${*:-replyparser replydecoder scenefile firmwareimage}
./scripts/install-deps.sh clang libclang-rt-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMIROVA_TESTS=ON -DMIROVA_FUZZ=ON >/dev/null
for target in $TARGETS; do
    cmake --build build-fuzz --parallel 3 --target "fuzz_$target"
done
status=0
for target in $TARGETS; do
    mkdir -p "build-fuzz/corpus/$target" "build-fuzz/crashes/$target"
    log="$ROOT/build-fuzz/fuzz_$target.log"
    echo "fuzz_$target: $RUNS inputs"
    start=$(date +%s)
    # Leaks are the sanitized test suite's to find: Qt's caches would end every run here.
    if ! ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$ROOT/build-fuzz/fuzz/fuzz_$target" -runs="$RUNS" -artifact_prefix="$ROOT/build-fuzz/crashes/$target/" \
        "$ROOT/build-fuzz/corpus/$target" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
        status=1
    fi
    echo "  $(grep -E '^Done [0-9]+ runs' "$log" || echo 'stopped early')," \
        "$(($(date +%s) - start)) s in all," \
        "$(ls "build-fuzz/crashes/$target" | wc -l) crashing inputs in build-fuzz/crashes/$target"
done
exit $status

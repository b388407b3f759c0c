#!/bin/sh
# Builds the benchmarks in build-release/ (Release) and runs them one after the other, each
# after a line with the machine's load. Not part of the test suite; see the README.
# With valgrind installed it also counts the link thread's instructions per report.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMIROVA_TESTS=ON >/dev/null
cmake --build build-release --parallel 3 --target bench_linkthread bench_appmain bench_transfers
BENCH=build-release/tests
export QT_QPA_PLATFORM=offscreen

run() {
    echo
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$@" 2>/dev/null
}

date -u
uname -srm
grep -m1 "model name" /proc/cpuinfo
echo "cores: $(nproc)"
run "$BENCH/communication/bench_linkthread"
if command -v valgrind >/dev/null; then
    for kind in single packed; do
        echo
        echo "instructions on the link thread, $kind:"
        valgrind --tool=callgrind --callgrind-out-file=/dev/null \
            --toggle-collect='communication::CommunicationThread::timerRead()' \
            "$BENCH/communication/bench_linkthread" 20000 "$kind" 2>&1 | grep -E "Collected|reports"
    done
fi
run "$BENCH/top/bench_appmain"
if command -v xvfb-run >/dev/null; then
    run xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$BENCH/top/bench_appmain"
fi
run "$BENCH/top/bench_transfers"

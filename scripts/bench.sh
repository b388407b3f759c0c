#!/bin/sh
# Builds the benchmarks in build-release/ (Release) and runs them. Not part of the test suite;
# docs/benchmarks.md says what each measures and holds the figures.
#   ./scripts/bench.sh [all]          every benchmark, each after a line with the machine's load
#   ./scripts/bench.sh start [runs]   only the program against a bare Qt window: start, memory,
#                                     load and event-loop stalls, offscreen and, with xvfb-run
#                                     installed, under X11; one Markdown table to paste
#   ./scripts/bench.sh instructions   with valgrind: the instructions (callgrind) to the first
#                                     paint and of the interactions of bench_appmainhelper, the
#                                     band fader's a step; with heaptrack, the heap at the first
#                                     paint; one Markdown table to paste
#   ./scripts/bench.sh flood [rounds] only the fader flood (bench_bandfader), offscreen and, with
#                                     xvfb-run installed, under X11
# With valgrind installed, "all" also counts the link thread's instructions per report.
set -e
cd "$(dirname "$0")/.."
WHAT=${1:-all}
RUNS=${2:-}
case "$WHAT" in
all) TARGETS="bench_linkthread bench_appmain bench_transfers bench_ctouchviewpeq bench_bandfader" ;;
start) TARGETS="bench_appmain" ;;
instructions) TARGETS="bench_appmainhelper bench_bandfader" ;;
flood) TARGETS="bench_bandfader" ;;
*) echo "usage: $0 [all | start [runs] | instructions | flood [rounds]]" >&2; exit 2 ;;
esac
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DMIROVA_TESTS=ON >/dev/null
cmake --build build-release --parallel 3 --target $TARGETS >&2
BENCH=build-release/tests
export QT_QPA_PLATFORM=offscreen
# Qt's own defaults for the bare window; the program makes its own choice.
unset QT_XCB_GL_INTEGRATION

run() {
    echo
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    "$@" 2>/dev/null
}

# Rounds of the program and the bare window in turn, offscreen and then under X11.
start_table() {
    echo
    echo "| figure | platform | program | bare window | ratio | goal | met |"
    echo "|---|---|---|---|---|---|---|"
    "$BENCH/bench/bench_appmain" $RUNS --no-header 2>/dev/null
    if command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb \
            "$BENCH/bench/bench_appmain" $RUNS --no-header 2>/dev/null
    fi
}

# Instructions of one thread, the window's, from callgrind's files of one run (one per dump).
thread_one() {
    grep -h '^totals:' "$1"-01 | cut -d' ' -f2
}

# Each run in a fresh folder and home, as a first start on a machine.
counted() {
    folder=$(mktemp -d)
    out=$1
    shift
    (cd "$folder" && HOME="$folder" XDG_CONFIG_HOME="$folder/.config" valgrind --tool=callgrind \
        --separate-threads=yes --callgrind-out-file="$folder/$out" "$@" >/dev/null 2>&1)
    echo "$folder"
}

instruction_table() {
    top=$(pwd)
    echo
    echo "| figure | instructions (callgrind) |"
    echo "|---|---|"
    folder=$(counted start "$top/$BENCH/bench/bench_appmainhelper" paint)
    echo "| start to the first paint | $(thread_one "$folder/start") |"
    folder=$(counted run "$top/$BENCH/bench/bench_appmainhelper" instructions)
    for dump in "$folder"/run.*-01; do
        name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
        echo "| $name | $(grep '^totals:' "$dump" | cut -d' ' -f2) |"
    done
    folder=$(counted run "$top/$BENCH/bench/bench_bandfader" instructions)
    steps=$(grep -h '^totals:' "$folder"/run.*-01 | cut -d' ' -f2)
    echo "| band 16 fader a step, plausible state (60 steps) | $((steps / 60)) |"
    if command -v heaptrack >/dev/null; then
        folder=$(mktemp -d)
        (cd "$folder" && HOME="$folder" XDG_CONFIG_HOME="$folder/.config" heaptrack -o "$folder/heap" \
            "$top/$BENCH/bench/bench_appmainhelper" paint >/dev/null 2>&1)
        echo "| heap at the first paint, peak (heaptrack) | $(heaptrack_print "$folder"/heap* 2>/dev/null | sed -n 's/^peak heap memory consumption: //p') |"
    fi
}

flood_table() {
    "$BENCH/bench/bench_bandfader" $RUNS 2>/dev/null
    if command -v xvfb-run >/dev/null; then
        echo
        echo "under X11 (Xvfb):"
        xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$BENCH/bench/bench_bandfader" $RUNS 2>/dev/null
    fi
}

date -u
uname -srm
grep -m1 "model name" /proc/cpuinfo
echo "cores: $(nproc)"
if [ "$WHAT" = start ]; then
    start_table
    exit 0
fi
if [ "$WHAT" = instructions ]; then
    instruction_table
    exit 0
fi
if [ "$WHAT" = flood ]; then
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    flood_table
    exit 0
fi
run "$BENCH/bench/bench_linkthread"
if command -v valgrind >/dev/null; then
    for kind in single packed; do
        echo
        echo "instructions on the link thread, $kind:"
        valgrind --tool=callgrind --callgrind-out-file=/dev/null \
            --toggle-collect='communication::CommunicationThread::timerRead()' \
            "$BENCH/bench/bench_linkthread" 20000 "$kind" 2>&1 | grep -E "Collected|reports"
    done
fi
start_table
run "$BENCH/bench/bench_transfers"
run "$BENCH/bench/bench_ctouchviewpeq" -median 9
run "$BENCH/bench/bench_bandfader"

#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them on sample cellars of 10,000, 100,000 and
# 1,000,000 bottles. The cellars are made once and kept in build-bench/cellars; remove
# that folder to make them anew (cellars made by an older version lack the indexes of a
# new one, and only the main window's benchmark, which opens its copy as the program
# does, adds them). Arguments go to Google Benchmark, for instance
# --benchmark_filter=100k. The maintenance benchmark also makes a cellar of 1,000 bottles
# each with a 2 MB label picture (2 GB, in a temporary folder) and times its compaction and
# backup. Last, vintrove-cli query is timed beside SQLite's own shell on
# the 100k and 1m cellars, and so are vintrove-cli export and import (with peak memory).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
# SQLite's shell is the yardstick of vintrove-cli query and import, GNU time gives the
# import's peak memory; the build needs neither.
vintrove_install_missing sqlite3 time
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTROVE_BENCH=ON -DVINTROVE_TESTS=OFF
cmake --build build-bench -j"$(nproc)" --target vintrove-cli bench_datacontrol bench_mainwindow bench_maintenance bench_report bench_plainpdf bench_charts bench_bottlelist bench_jet bench_details

cellars=build-bench/cellars
for size in 10k:10000 100k:100000 1m:1000000; do
    label=${size%%:*}
    count=${size##*:}
    if [ ! -f "$cellars/$label/Wine.mdb" ]; then
        build-bench/bin/vintrove-cli sample "$cellars/$label" "$count"
    fi
done

build-bench/bench/bench_datacontrol "$cellars" "$@"
QT_QPA_PLATFORM=offscreen build-bench/bench/bench_mainwindow "$cellars" "$@"
build-bench/bench/bench_maintenance "$cellars" "$@"
QT_QPA_PLATFORM=offscreen build-bench/bench/bench_report "$cellars" build-bench/bin "$@"
QT_QPA_PLATFORM=offscreen build-bench/bench/bench_charts "$cellars" "$@"
QT_QPA_PLATFORM=offscreen build-bench/bench/bench_bottlelist "$cellars" "$@"
build-bench/bench/bench_jet "$cellars" "$@"
QT_QPA_PLATFORM=offscreen build-bench/bench/bench_details "$@"
bench/cli-vs-sqlite3.sh build-bench/bin/vintrove-cli "$cellars/100k" 100k
bench/cli-vs-sqlite3.sh build-bench/bin/vintrove-cli "$cellars/1m" 1m
bench/import-vs-sqlite3.sh build-bench/bin/vintrove-cli "$cellars/100k" 100k
bench/import-vs-sqlite3.sh build-bench/bin/vintrove-cli "$cellars/1m" 1m

#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer and the address and undefined-behaviour
# sanitizers, in build-fuzz, and runs it for SECONDS on a working copy of its seed corpus
# (fuzz/corpus/TARGET), so the seeds in the repository stay small. Findings land in the
# working folder as crash-*, leak-*, timeout-* files; libFuzzer's last lines give the
# executions run.
#
#   scripts/fuzz.sh TARGET SECONDS      TARGET: query, like, settings, dates, numbers, formulas, reportfiles, jet, jetframe, csv, picture
#
# The working folder is $VINTROVE_FUZZ_DIR/TARGET (default /tmp/vintrove-fuzz/TARGET).
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(query like settings dates numbers formulas reportfiles jet jetframe csv picture)
if [ $# -ne 2 ] || [[ ! " ${targets[*]} " == *" $1 "* ]] || [[ ! "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/fuzz.sh TARGET SECONDS   (TARGET: ${targets[*]})" >&2
    exit 2
fi
target=$1
seconds=$2

source scripts/deps.sh
vintrove_install_missing clang libclang-rt-14-dev

# The libraries carry the sanitizers and libFuzzer's coverage; only the targets link libFuzzer.
sanitizers="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
    -DVINTROVE_TESTS=OFF -DVINTROVE_FUZZ=ON >/dev/null
cmake --build build-fuzz --target "fuzz_$target" -j2

work="${VINTROVE_FUZZ_DIR:-/tmp/vintrove-fuzz}/$target"
mkdir -p "$work/corpus"
cp -n fuzz/corpus/"$target"/* "$work/corpus/" 2>/dev/null || true

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
         -artifact_prefix="$work/")
case $target in
    query) options+=(-max_len=16384) ;;
    like) options+=(-max_len=4096) ;;
    jet | jetframe) options+=(-max_len=65536) ;;
    csv) options+=(-max_len=262144) ;;
    picture) options+=(-max_len=262144) ;;
esac
[ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")

export QT_QPA_PLATFORM=offscreen
exec build-fuzz/fuzz/fuzz_"$target" "${options[@]}" "$work/corpus"

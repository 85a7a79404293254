#!/usr/bin/env bash
# Differential fuzzing of the number reader and the number text against the standard streams,
# with clang's libFuzzer (Debian package clang) under AddressSanitizer and
# UndefinedBehaviorSanitizer. Stops at the first difference and leaves the input that shows it
# in build/fuzz-number-text/findings (until the next run).
#
#   fuzz/differential.sh [SECONDS] [JOBS]     (default: 60 seconds, one job)
#
# It starts from the seeds in fuzz/corpus/number-text; what it finds on the way is kept in
# build/fuzz-number-text/corpus, so that a later run goes on from there.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
command -v clang++ >/dev/null || { echo "fuzz: install clang first: apt-get install clang" >&2; exit 1; }

mkdir -p build/fuzz-number-text/corpus
# The fuzzer and the programs' library it links, all built with clang under the sanitizers.
cmake -S . -B build/fuzz-number-text/build -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
  -DBUILD_TESTING=OFF -DSTATIC_CXX_RUNTIME=OFF > /dev/null
cmake --build build/fuzz-number-text/build --target number-text-fuzzer -j "$(nproc)" > /dev/null
cd build/fuzz-number-text
rm -rf findings
mkdir findings
if ((jobs > 1)); then
  extra=(-jobs="$jobs" -workers="$jobs")
else
  extra=()
fi
build/fuzz/number-text-fuzzer -max_total_time="$seconds" -max_len=512 -use_value_profile=1 -print_final_stats=1 \
  -artifact_prefix=findings/ \
  "${extra[@]}" corpus ../../fuzz/corpus/number-text 2>&1 |
  grep -E '^(stat::number_of_executed_units|stat::peak_rss|Done|difference|SUMMARY|==[0-9]+==ERROR)' || true
# libFuzzer's status is lost in the pipe; a finding leaves its input behind.
if [ -n "$(ls findings)" ]; then
  echo "fuzz: found a difference or a fault; the input is in build/fuzz-number-text/findings" >&2
  exit 1
fi

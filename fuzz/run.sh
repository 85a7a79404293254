#!/usr/bin/env bash
# Fuzzes the standard input of each program with AFL++ (Debian package afl++), under
# AddressSanitizer and UndefinedBehaviorSanitizer. Data files that the inputs can name lie in
# the working folder, so the file branches are reached as well.
#
#   fuzz/run.sh [SECONDS] [PROGRAM...]     (default: 600 seconds for each program of the build)
#
# Findings land in build/fuzz-out/PROGRAM/default/{crashes,hangs}; replay one with
#   (cd build/fuzz-out/PROGRAM/work && ../../../fuzz/PROGRAM < FINDING)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
programs=("$@")
command -v afl-fuzz >/dev/null || { echo "fuzz: install AFL++ first: apt-get install afl++" >&2; exit 1; }

CC=afl-clang-fast CXX=afl-clang-fast++ AFL_USE_ASAN=1 AFL_USE_UBSAN=1 \
  cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DSTATIC_CXX_RUNTIME=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF > /dev/null
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake --build build/fuzz -j "$(nproc)" > /dev/null
((${#programs[@]})) || mapfile -t programs < build/fuzz/programs.txt

# A second run goes on from the corpus of the first.
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_AUTORESUME=1
for program in "${programs[@]}"; do
  out=build/fuzz-out/$program
  mkdir -p "$out/work/mappa"
  cp fuzz/data/* "$out/work/"
  echo "fuzz: $program for $seconds s"
  (cd "$out/work" &&
    afl-fuzz -i ../../../../fuzz/seeds/"$program" -o .. -V "$seconds" -m none -t 2000 \
      -x ../../../../fuzz/words.dict -- ../../../fuzz/"$program" > ../afl.log 2>&1) || true
  grep -E 'saved_crashes|saved_hangs|execs_done|run_time' "$out/default/fuzzer_stats" || true
done

#!/usr/bin/env bash
# Times check-exercise: one whole check of a correct compiled program, a class of 30 copies of
# it, and the same cases' programs run alone, one after the other, with no checker around them.
# The class is held to its bar: at most 30 / cores x one check x 1.3, since its cases run in
# parallel on every core and the model's outputs are computed once for the whole class.
#
#   bench/check-exercise.sh [BUILD_DIR]     (default build/release)
#
# PROGRAM (default race-ledger) is the exercise; its model answer, copied, is the correct
# program checked; RUNS (default 3) runs of each, the medians taken. The cases run alone are
# the check's own, as --keep writes them for a program that fails every one (true(1)): each
# case's answers and data files, given to the model and to the copy in the case's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
program=${PROGRAM:-race-ledger}
runs=${RUNS:-3}
checker=$build/check-exercise
if [ ! -x "$checker" ] || [ ! -x "$build/$program" ]; then
  echo "bench: build $checker and $build/$program first" >&2
  exit 1
fi
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/class"
for i in $(seq -w 1 30); do cp "$build/$program" "$work/class/diak$i"; done
cp "$build/$program" "$work/megoldas"

# seconds COMMAND...: the wall time of one run, in seconds.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# median RUNS COMMAND...: the median of RUNS wall times.
median() {
  local n=$1
  shift
  for _ in $(seq "$n"); do seconds "$@"; done | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# Every case of the check, as a folder to replay by hand.
"$checker" "$program" --seed 1 --keep "$work/cases" true > /dev/null 2>&1 || true
model=$(realpath "$build/$program")
alone() {
  local folder
  for folder in "$work"/cases/*/; do
    (
      cd "$folder"
      "$model" < bemenet.txt > /dev/null 2>&1 || true
      "$work/megoldas" < bemenet.txt > /dev/null 2>&1 || true
    )
  done
}

one=$(median "$runs" "$checker" "$program" --seed 1 "$work/megoldas")
class=$(median "$runs" "$checker" "$program" --seed 1 --class "$work/class")
by_hand=$(median "$runs" alone)
cases=$(find "$work/cases" -mindepth 1 -maxdepth 1 -type d | wc -l)
bar=$(echo "30 / $cores * $one * 1.3" | bc -l)

printf '%s, %d cores, %d cases, medians of %d runs\n' "$program" "$cores" "$cases" "$runs"
printf '  %-52s %8.2f s\n' "the cases' programs alone, one after the other" "$by_hand" \
  "one check of a correct program" "$one" \
  "a class of 30 copies" "$class" \
  "bar for the class: 30 / $cores x one check x 1.3" "$bar"
if (( $(echo "$class <= $bar" | bc -l) )); then
  echo "bench: the class is within its bar"
else
  echo "bench: the class is over its bar" >&2
  exit 1
fi

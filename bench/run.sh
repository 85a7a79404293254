#!/usr/bin/env bash
# Times the file dialogues of complex-array, race-ledger and frost-days beside mawk programs
# that write the same bytes, with the peak memory of each run and, from valgrind's callgrind on
# a file of 100,000 entries, the instructions per entry; and prime-test beside factor(1).
#
#   bench/run.sh [BUILD_DIR]      (default build/release)
#
# RUNS (default 5) runs of each command, alternated; SIZES and PROGRAMS narrow the table.
#
# Data files are generated with fixed seeds in a temporary folder and removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-5}
sizes=(${SIZES:-100000 1000000 10000000})
for tool in mawk factor /usr/bin/time valgrind; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
for program in complex-array race-ledger frost-days prime-test; do
  [ -x "$build/$program" ] || { echo "bench: build $build/$program first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# generate PROGRAM N FILE: N entries for PROGRAM, seeded by N.
generate() {
  mawk -v n="$2" -v what="$1" 'BEGIN {
    srand(n); print n
    for (i = 0; i < n; i++) {
      if (what == "complex-array")
        printf "%d %d\n", int(rand() * 4294967296) - 2147483648, int(rand() * 4294967296) - 2147483648
      else if (what == "race-ledger")
        printf "%d\n", int(rand() * 2000001) - 1000000
      else
        printf "%.2f\n", int(rand() * 10001) / 100 - 50
    }
  }' > "$3"
}

now() { date +%s%N; }

# Milliseconds of one run of a command line, output to $work/out. The last run's output is
# removed first: truncating hundreds of megabytes is no part of this run's work.
elapsed() {
  local start end
  rm -f "$work/out"
  start=$(now)
  eval "$1" > "$work/out"
  end=$(now)
  echo $(((end - start) / 1000000))
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-14s %10s %12s %10s %7s %9s\n' program entries "program ms" "mawk ms" ratio "peak MB"
for program in ${PROGRAMS:-complex-array race-ledger frost-days}; do
  for n in "${sizes[@]}"; do
    data="$work/data.txt"
    generate "$program" "$n" "$data"
    ours="printf 'f %s n' '$data' | '$build/$program'"
    theirs="mawk -f bench/$program.awk '$data'"
    eval "$ours" > "$work/ours"
    eval "$theirs" > "$work/theirs"
    cmp -s "$work/ours" "$work/theirs" || { echo "bench: $program output differs from mawk's at $n" >&2; exit 1; }
    ours_ms=() theirs_ms=()
    for ((r = 0; r < runs; r++)); do
      ours_ms+=("$(elapsed "$ours")")
      theirs_ms+=("$(elapsed "$theirs")")
    done
    peak_kb=$( { printf 'f %s n' "$data" | /usr/bin/time -f '%M' "$build/$program" > /dev/null; } 2>&1 | tail -n 1)
    a=$(median "${ours_ms[@]}") b=$(median "${theirs_ms[@]}")
    printf '%-14s %10d %12d %10d %7.3f %9.1f\n' "$program" "$n" "$a" "$b" \
      "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / (b > 0 ? b : 1) }')" \
      "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
  done
done

# Instructions per entry: the whole run's count over 100,000 entries, start-up included.
# callgrind counts instructions, not time, so the figure does not move with a busy machine.
printf '\n%-14s %10s %18s\n' program entries "instructions/entry"
for program in ${PROGRAMS:-complex-array race-ledger frost-days}; do
  n=100000
  generate "$program" "$n" "$work/data.txt"
  printf 'f %s n' "$work/data.txt" > "$work/answers"
  count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/$program" \
    < "$work/answers" 2>&1 > /dev/null | awk '/Collected/ { print $NF }')
  printf '%-14s %10d %18.0f\n' "$program" "$n" "$(awk -v c="$count" -v n="$n" 'BEGIN { print c / n }')"
done

# prime-test answers 2147483647 as fast as factor(1): 200 starts of each, alternated in blocks.
batch() {
  local start end
  start=$(now)
  for ((i = 0; i < 200; i++)); do eval "$1" > /dev/null; done
  end=$(now)
  echo $(((end - start) / 200000))  # microseconds a start
}
[ "$("$build/prime-test" <<< 2147483647 | tail -n 1)" = "A(z) 2147483647 primszam." ] ||
  { echo "bench: prime-test gives a wrong answer" >&2; exit 1; }
ours_us=() theirs_us=()
for ((r = 0; r < runs; r++)); do
  ours_us+=("$(batch "'$build/prime-test' <<< 2147483647")")
  theirs_us+=("$(batch "factor 2147483647")")
done
a=$(median "${ours_us[@]}") b=$(median "${theirs_us[@]}")
printf '\n%-14s %10s %12s %10s %7s\n' program input "program us" "factor us" ratio
printf '%-14s %10d %12d %10d %7.2f\n' prime-test 2147483647 "$a" "$b" \
  "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"

#!/usr/bin/env bash
# Times the file dialogues of complex-array, race-ledger and frost-days beside mawk programs
# that write the same bytes, with the peak memory of each run; counts, with valgrind's
# cachegrind and its branch simulator on files of 100,000 entries, the instructions and the
# mispredicted branches per entry; and times prime-test beside factor(1).
#
#   bench/run.sh [BUILD_DIR]              (default build/release)
#   bench/run.sh yardstick [BUILD_DIR]    the yardstick table alone
#
# RUNS (default 5) runs of each command, alternated; SIZES, SHAPES and PROGRAMS (by default the
# programs that BUILD_DIR/programs.txt lists) narrow the tables (SIZES= with nothing skips the timing of the data files, PROGRAMS without prime-test
# skips prime-test).
#
# With YARDSTICKS set to a folder that holds other programs answering the same file dialogues
# byte for byte (COMPLEX-ARRAY-yardstick and so on, for comparison only; the project neither
# ships nor needs them), each program is also timed beside its yardstick on the `user` files
# of 10^6 and 10^7 entries: the bytes compared first, then RUNS pairs of runs in turn with
# the output thrown away, and the median of each and of the ratios of the pairs. Without
# YARDSTICKS that table is skipped, with a message. INTO=pipe sends the output of those runs
# through a pipe into cat(1) instead of to /dev/null (as a pager or the next program would).
#
# Data files are generated with fixed seeds in a temporary folder and removed at the end, in
# two shapes, one entry a line after the count:
#   synthetic  complex-array: parts over the whole 32-bit range; race-ledger: -10^6..10^6;
#              frost-days: -50.00..50.00 always with two decimals ("-3.50", "12.00").
#   user       complex-array: parts in -999999..999999; race-ledger: the whole 32-bit range;
#              frost-days: hundredths in -40.00..40.00 written the shortest way ("-3.5", "12",
#              "-0.07").
set -euo pipefail
yardstick_dir=${YARDSTICKS:-}
[ -z "$yardstick_dir" ] || yardstick_dir=$(cd "$yardstick_dir" && pwd)
cd "$(dirname "$0")/.."
mode=all
if [ "${1:-}" = yardstick ]; then
  mode=yardstick
  shift
fi
build=${1:-build/release}
runs=${RUNS:-5}
read -ra sizes <<< "${SIZES-100000 1000000 10000000}"
read -ra shapes <<< "${SHAPES:-synthetic user}"
if [ -n "${PROGRAMS:-}" ]; then
  read -ra programs <<< "$PROGRAMS"
else
  [ -f "$build/programs.txt" ] || { echo "bench: configure $build first" >&2; exit 1; }
  mapfile -t programs < "$build/programs.txt"
fi
tools=(mawk factor /usr/bin/time valgrind)
[ "$mode" = all ] || tools=(mawk)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
for program in "${programs[@]}"; do
  [ -x "$build/$program" ] || { echo "bench: build $build/$program first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# generate PROGRAM SHAPE N FILE: N entries for PROGRAM, seeded by N.
generate() {
  mawk -v what="$1" -v shape="$2" -v n="$3" '
  function uniform(low, high) { return low + int(rand() * (high - low + 1)) }
  function shortest(hundredths,  s) {  # 12, -3.5, -0.07
    s = sprintf("%.2f", hundredths / 100)
    sub(/0+$/, "", s); sub(/\.$/, "", s)
    return s
  }
  BEGIN {
    srand(n); print n
    for (i = 0; i < n; i++) {
      if (what == "complex-array" && shape == "synthetic")
        printf "%d %d\n", uniform(-2147483648, 2147483647), uniform(-2147483648, 2147483647)
      else if (what == "complex-array")
        printf "%d %d\n", uniform(-999999, 999999), uniform(-999999, 999999)
      else if (what == "race-ledger" && shape == "synthetic")
        printf "%d\n", uniform(-1000000, 1000000)
      else if (what == "race-ledger")
        printf "%d\n", uniform(-2147483648, 2147483647)
      else if (shape == "synthetic")
        printf "%.2f\n", uniform(-5000, 5000) / 100
      else
        print shortest(uniform(-4000, 4000))
    }
  }' > "$4"
}

# The programs of data files, each with its mawk program beside it.
data_programs=()
for program in "${programs[@]}"; do
  [ ! -f "bench/$program.awk" ] || data_programs+=("$program")
done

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

# Runs two command lines and ends the bench with `message` unless they write the same bytes.
same_output() {
  eval "$1" > "$work/ours"
  eval "$2" > "$work/theirs"
  cmp -s "$work/ours" "$work/theirs" || { echo "bench: $3" >&2; exit 1; }
  rm -f "$work/ours" "$work/theirs"
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Each program beside its yardstick, on the `user` files of 10^6 and 10^7 entries: wall times
# of whole runs with the output thrown away (the bytes are compared before), RUNS pairs in
# turn, the medians, and the median of the pairs' ratios.
yardstick_table() {
  if [ -z "$yardstick_dir" ]; then
    echo "bench: YARDSTICKS is not set: no comparison with yardsticks" >&2
    return
  fi
  local program n data ours theirs ours_ms theirs_ms ratios a b r
  printf '\n%-14s %10s %12s %14s %15s   (output into %s)\n' program entries "program ms" \
    "yardstick ms" "ratio (median)" "${INTO:-null}"
  for program in "${data_programs[@]}"; do
    [ -x "$yardstick_dir/$program-yardstick" ] ||
      { echo "bench: no $yardstick_dir/$program-yardstick" >&2; exit 1; }
    for n in 1000000 10000000; do
      data="$work/data.txt"
      generate "$program" user "$n" "$data"
      printf 'f %s n' "$data" > "$work/answers"
      ours="'$build/$program' < '$work/answers'"
      theirs="'$yardstick_dir/$program-yardstick' < '$work/answers'"
      same_output "$ours" "$theirs" "$program output differs from its yardstick's at $n"
      ours_ms=() theirs_ms=() ratios=()
      for ((r = 0; r < runs; r++)); do
        a=$(elapsed_ns "$ours") b=$(elapsed_ns "$theirs")
        ours_ms+=($((a / 1000000))) theirs_ms+=($((b / 1000000)))
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f", a / b }')")
      done
      printf '%-14s %10d %12d %14d %15.3f\n' "$program" "$n" "$(median "${ours_ms[@]}")" \
        "$(median "${theirs_ms[@]}")" "$(median "${ratios[@]}")"
    done
  done
}

# Nanoseconds of one run of a command line, output thrown away: into /dev/null, or with
# INTO=pipe through a pipe into cat(1), the whole pipeline timed.
elapsed_ns() {
  local start end
  start=$(now)
  if [ "${INTO:-null}" = pipe ]; then
    eval "$1" | cat > /dev/null
  else
    eval "$1" > /dev/null
  fi
  end=$(now)
  echo $((end - start))
}

if [ "$mode" = yardstick ]; then
  yardstick_table
  exit 0
fi

if ((${#sizes[@]} && ${#data_programs[@]})); then
  printf '%-14s %-10s %10s %12s %10s %7s %9s\n' program shape entries "program ms" "mawk ms" ratio \
    "peak MB"
fi
for program in "${data_programs[@]}"; do
  for shape in "${shapes[@]}"; do
    for n in "${sizes[@]}"; do
      data="$work/data.txt"
      generate "$program" "$shape" "$n" "$data"
      ours="printf 'f %s n' '$data' | '$build/$program'"
      theirs="mawk -f bench/$program.awk '$data'"
      same_output "$ours" "$theirs" "$program output differs from mawk's at $shape $n"
      ours_ms=() theirs_ms=()
      for ((r = 0; r < runs; r++)); do
        ours_ms+=("$(elapsed "$ours")")
        theirs_ms+=("$(elapsed "$theirs")")
      done
      peak_kb=$( { printf 'f %s n' "$data" | /usr/bin/time -f '%M' "$build/$program" > /dev/null; } 2>&1 | tail -n 1)
      a=$(median "${ours_ms[@]}") b=$(median "${theirs_ms[@]}")
      printf '%-14s %-10s %10d %12d %10d %7.3f %9.1f\n' "$program" "$shape" "$n" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / (b > 0 ? b : 1) }')" \
        "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')"
    done
  done
done

# Instructions and simulated branch mispredictions (conditional and indirect) per entry: the
# whole run's counts over 100,000 entries, start-up included. Counts, not times, so they do not
# move with a busy machine.
if ((${#data_programs[@]})); then
  printf '\n%-14s %-10s %10s %18s %20s\n' program shape entries "instructions/entry" \
    "mispredicts/entry"
fi
for program in "${data_programs[@]}"; do
  for shape in "${shapes[@]}"; do
    n=100000
    generate "$program" "$shape" "$n" "$work/data.txt"
    printf 'f %s n' "$work/data.txt" > "$work/answers"
    valgrind --tool=cachegrind --cache-sim=no --branch-sim=yes \
      --cachegrind-out-file="$work/cachegrind" "$build/$program" < "$work/answers" \
      > /dev/null 2>&1
    awk -v n="$n" -v program="$program" -v shape="$shape" '
      /^events:/ { for (i = 2; i <= NF; i++) column[$i] = i - 1 }
      /^summary:/ {
        printf "%-14s %-10s %10d %18.0f %20.2f\n", program, shape, n, $(column["Ir"] + 1) / n,
          ($(column["Bcm"] + 1) + $(column["Bim"] + 1)) / n
      }' "$work/cachegrind"
  done
done

yardstick_table

# prime-test answers 2147483647 as fast as factor(1): 200 starts of each, alternated in blocks.
[[ " ${programs[*]} " == *" prime-test "* ]] || exit 0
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

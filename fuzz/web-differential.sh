#!/usr/bin/env bash
# Runs the same random data files through the Linux programs (build/dev) and the WebAssembly
# ones under node (build/web) and compares their output and exit status byte for byte: reals of
# every form and magnitude, down to the subnormal and up to the largest float, for frost-days
# (the float reader and the number text of floats), and whole parts up to the largest int for
# complex-array (whose products reach the number text's general path of doubles). Every file
# must bring the Linux program to its result: two programs that refuse the same file alike have
# compared little, so a file without a result line counts as a failure too.
#
#   fuzz/web-differential.sh [RUNS]     (default: 50 files for each program)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-50}
for program in frost-days complex-array; do
  [[ -x build/dev/$program && -f build/web/site/$program.js ]] ||
    { echo "web-differential: build the dev and web presets first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A file of N reals: decimals, exponent forms and shortest-form floats, with signs, leading
# zeros and up to twelve digits; and decimals of 20 to 800 digits at and beside the midpoints
# between two floats (printed exactly from their doubles), among the subnormal floats, near the
# least normal one, near the largest and anywhere.
reals() {
  awk -v seed="$1" 'BEGIN {
    srand(seed); n = 400; print n
    for (i = 0; i < n; i++) {
      k = rand(); x = (rand() - 0.5) * 2
      if (k < 0.1) {
        r = rand()
        if (r < 0.4) { m = int(rand() * 2 ^ 23); e = -149 }
        else if (r < 0.6) { m = 2 ^ 23 + int(rand() * 16) - 8; e = -149 }
        else if (r < 0.7) { m = 2 ^ 24 - 2 - int(rand() * 16); e = 104 }  # not past the largest
        else { m = 2 ^ 23 + int(rand() * 2 ^ 23); e = int(rand() * 250) - 149 }
        text = sprintf("%.799e", (2 * m + 1) * 2 ^ (e - 1))
        split(text, part, "e"); digits = 20 + int(rand() * 781); r = rand()
        if (r < 0.3) text = substr(part[1], 1, digits + 1) "e" part[2]
        else if (r < 0.6) text = substr(part[1], 1, digits + 1) "000001e" part[2]
        text = (rand() < 0.5 ? "-" : "") text
      }
      else if (k < 0.35) text = sprintf("%." int(rand() * 12) "e", x * 10 ^ int(rand() * 88 - 50))
      else if (k < 0.6) text = sprintf("%." int(rand() * 9) "f", x * 10 ^ int(rand() * 14 - 8))
      else if (k < 0.8) text = sprintf("%." int(rand() * 9 + 1) "g", x * 10 ^ int(rand() * 12 - 6))
      else text = (rand() < 0.5 ? "+" : "") substr("000", 1, int(rand() * 4)) int(rand() * 1e9) \
        (rand() < 0.5 ? "." int(rand() * 1e6) : "") "e" int(rand() * 80 - 50)
      printf "%s%s", text, (i % 10 == 9 ? "\n" : " ")
    }
  }'
}

# A file of N complex numbers with whole parts up to the largest int.
wholes() {
  awk -v seed="$1" 'BEGIN {
    srand(seed); n = 60; print n
    for (i = 0; i < n; i++) {
      bound = rand() < 0.5 ? 2147483647 : 10 ^ int(rand() * 9 + 1)
      print int((rand() * 2 - 1) * bound), int((rand() * 2 - 1) * bound)
    }
  }'
}

# The line that each program's result begins with.
declare -A result=([frost-days]='fagypont alatti homerseklet' [complex-array]='Tomb-szorzat: ')

different=0
results=0
for ((run = 1; run <= runs; run++)); do
  reals "$run" > "$work/frost-days.txt"
  wholes "$run" > "$work/complex-array.txt"
  for program in frost-days complex-array; do
    input="f $program.txt n"
    linux=$(cd "$work" && "$OLDPWD/build/dev/$program" <<< "$input"; echo "status $?")
    web=$(cd "$work" && node "$OLDPWD/build/web/site/$program.js" <<< "$input"; echo "status $?")
    if [[ $linux == *"${result[$program]}"* ]]; then
      ((++results))
    else
      echo "web-differential: $program gives no result on file $run:"
      tail -3 <<< "$linux"
    fi
    if [[ $linux != "$web" ]]; then
      ((++different))
      echo "web-differential: $program differs on file $run:"
      cat "$work/$program.txt"
      diff <(echo "$linux") <(echo "$web") | head -20 || true
    fi
  done
done
echo "web-differential: $runs files for each program, $results of $((2 * runs)) with a result," \
  "$different differences"
((different == 0 && results == 2 * runs))

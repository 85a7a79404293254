#!/usr/bin/env bash
# Checks the short paths of the number text against the general routine for every value they
# can take (every 32-bit whole number as a real, every float from 5e-5 to 2e6), and the texts
# that an echo copies as read (every 32-bit whole number, every decimal of up to seven digits),
# two at a time side by side, then the float reader against strtof on decimals of 20 to 800
# digits near the midpoints between floats. Takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
# Built from the programs' library in the dev build.
cmake --preset dev > /dev/null
cmake --build build/dev --target exhaustive-text-check > /dev/null
check=build/dev/fuzz/exhaustive-text-check
for pair in "ints floats" "read-ints read-decimals"; do
  read -r one other <<< "$pair"
  "$check" "$one" &
  first=$!
  "$check" "$other"
  wait "$first"
done
"$check" read-long

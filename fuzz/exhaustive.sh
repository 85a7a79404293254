#!/usr/bin/env bash
# Checks the short paths of the number text against the general routine for every value they
# can take (every 32-bit whole number as a real, every float from 5e-5 to 2e6), and the texts
# that an echo copies as read (every 32-bit whole number, every decimal of up to seven digits),
# two at a time side by side, then the float reader against strtof on decimals of 20 to 800
# digits near the midpoints between floats. Takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
g++ -std=c++20 -O2 -Icommon fuzz/exhaustive_text_check.cpp common/reading.cpp common/decimal.cpp common/writing.cpp \
  common/platform-posix.cpp -o build/exhaustive-text-check
for pair in "ints floats" "read-ints read-decimals"; do
  read -r one other <<< "$pair"
  build/exhaustive-text-check "$one" &
  first=$!
  build/exhaustive-text-check "$other"
  wait "$first"
done
build/exhaustive-text-check read-long

#!/usr/bin/env bash
# Checks the short paths of the number text against the general routine for every value they
# can take (every 32-bit whole number as a real, every float from 5e-5 to 2e6), the two halves
# side by side. Takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
g++ -std=c++20 -O2 -Icommon fuzz/exhaustive_text_check.cpp common/reading.cpp common/writing.cpp \
  common/platform-posix.cpp -o build/exhaustive-text-check
build/exhaustive-text-check ints &
ints=$!
build/exhaustive-text-check floats
wait "$ints"

#!/bin/bash
# The page's tests run again and again, to see that they pass however busy the machine is:
# RUNS runs of the browser tests of a built web folder, each test's passes counted.
#
#   tests/page-repeat.sh RUNS [BUILD]           BUILD: build/web by default
#   JOBS=8        the tests run at once in each run (ctest -j)
#   TESTS=REGEX   the tests (ctest -R), '^browser\.' by default
#   LOAD=N        N busy loops beside the tests, for as long as they run
#   taskset -c 0 tests/page-repeat.sh 20        all of it on one core
#
# Prints each test's passes out of RUNS and the runs in which all passed; the output of each
# run that failed is kept, and its folder named. Exits with 1 unless every run passed.
set -euo pipefail

runs=${1:?usage: tests/page-repeat.sh RUNS [BUILD]}
build=${2:-build/web}
jobs=${JOBS:-8}
tests=${TESTS:-'^browser\.'}
logs=$(mktemp -d /tmp/page-repeat.XXXXXX)

loads=()
stop_load() {
  if ((${#loads[@]} > 0)); then kill "${loads[@]}" 2>/dev/null || true; fi
}
trap stop_load EXIT
for ((i = 0; i < ${LOAD:-0}; ++i)); do
  (while :; do :; done) &
  loads+=("$!")
done

declare -A passed=()
while read -r name; do
  passed[$name]=0
done < <(ctest --test-dir "$build" -R "$tests" -N | sed -n 's/^ *Test *#[0-9]*: //p')
whole=0
for ((run = 1; run <= runs; ++run)); do
  log=$logs/run-$run.log
  verdict=passed
  if ctest --test-dir "$build" -R "$tests" -j "$jobs" --output-on-failure >"$log" 2>&1; then
    ((++whole))
  else
    verdict="failed, $log"
  fi
  # ctest's lines "1/14 Test #296: browser.page ....   Passed    2.48 sec".
  while read -r name; do
    passed[$name]=$((passed[$name] + 1))
  done < <(sed -n 's/^ *[0-9]*\/[0-9]* *Test *#[0-9]*: \([^ ]*\) .* Passed .*/\1/p' "$log")
  [[ $verdict == passed ]] && rm "$log"
  echo "run $run of $runs: $verdict"
done

for name in $(printf '%s\n' "${!passed[@]}" | sort); do
  echo "$name: ${passed[$name]} of $runs"
done
echo "all passed in $whole of $runs runs (jobs $jobs, load ${LOAD:-0}, $(nproc) cores usable)"
[[ $whole -eq $runs ]] || {
  echo "the failed runs' output: $logs"
  exit 1
}
rmdir "$logs" 2>/dev/null || true

# shellcheck shell=bash
# Sourced by the package checks (deb-install.sh, deb-foreign.sh, windows-zip.sh).
# expect_answers FOLDER SEPARATOR: for each program, calls the checker's own
# `expect PROGRAM INPUT LINE` with what is typed to run it on its example data file (in FOLDER,
# named with SEPARATOR), or on a number for prime-test, and a line of its answer.
expect_answers() {
  local examples=$1$2
  expect complex-array "f ${examples}complex-array.txt n" "Tomb-szorzat: -15-29i"
  expect race-ledger "f ${examples}race-ledger.txt n" "Ekkor osszesen 3000 Forintunk volt."
  expect frost-days "f ${examples}frost-days.txt n" \
    "Legmagasabb, fagypont alatti homerseklet: -1 fok."
  expect prime-test "2147483647" "A(z) 2147483647 primszam."
}

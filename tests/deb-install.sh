#!/usr/bin/env bash
# Makes the Debian package from a Release build, checks its man pages and the package with
# lintian, installs it, runs each program from PATH, finds each man page, the English one by
# default and the Hungarian one for Hungarian, formats each Hungarian page without a warning,
# removes the package and checks that nothing is left. The checker of students' programs comes
# with them: from PATH it passes a model, and it has its man pages too.
# Needs root; CI runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/example-answers.sh

for page in man/*.1; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || { echo "deb: $page: $warnings" >&2; exit 1; }
done
# The Hungarian pages are UTF-8, for a terminal that shows it.
for page in man/hu/*.1; do
  warnings=$(groff -k -Tutf8 -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || { echo "deb: $page: $warnings" >&2; exit 1; }
done

cmake --workflow --preset release
mapfile -t programs < build/release/programs.txt
rm -f build/release/*.deb
(cd build/release && cpack -G DEB)
deb=$(ls build/release/data-exercises_*_*.deb)
# Debian's package checker: no error and no warning; its informational tags are shown.
lintian --allow-root --display-info --pedantic --fail-on error,warning "$deb"
dpkg -i "$deb"
files=$(dpkg -L data-exercises | while read -r path; do [ -f "$path" ] && echo "$path"; done)
trap 'dpkg -r data-exercises > /dev/null 2>&1 || true' EXIT

failed=0
expect() {  # expect PROGRAM INPUT LINE: the program, found on PATH, writes LINE for INPUT
  if [ "$(command -v "$1")" != "/usr/bin/$1" ] || ! printf '%s' "$2" | "$1" | grep -qxF "$3"; then
    echo "deb: $1 from PATH did not write '$3'" >&2
    failed=1
  fi
}
expect_answers /usr/share/doc/data-exercises/examples /

# The checker, from PATH, takes the model answers from beside it: a model checked against itself
# passes every case. Run from the root folder, where no file is named like the program.
if [ "$(command -v check-exercise)" != /usr/bin/check-exercise ] ||
  ! (cd / && check-exercise prime-test prime-test < /dev/null) |
  grep -qE '^prime-test: ([0-9]+)/\1 eset rendben$'; then
  echo "deb: check-exercise from PATH did not pass the model" >&2
  failed=1
fi
for program in "${programs[@]}" check-exercise; do
  page=$(man -w "$program" 2>/dev/null || true)
  [[ "$page" == /usr/share/man/man1/"$program".1* ]] || { echo "deb: no man page for $program" >&2; failed=1; }
  page=$(man -L hu -w "$program" 2>/dev/null || true)
  [[ "$page" == /usr/share/man/hu/man1/"$program".1* ]] ||
    { echo "deb: no Hungarian man page for $program" >&2; failed=1; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -L hu "$program" 2>&1 > /dev/null)
  [ -z "$warnings" ] || { echo "deb: man -L hu $program: $warnings" >&2; failed=1; }
done

dpkg -r data-exercises
trap - EXIT
for path in $files; do
  [ ! -e "$path" ] || { echo "deb: $path is left after removal" >&2; failed=1; }
done
[ ! -e /usr/share/doc/data-exercises ] || { echo "deb: documentation folder left" >&2; failed=1; }
[ "$failed" = 0 ] && echo "deb: package installs, runs from PATH and removes cleanly"
exit "$failed"

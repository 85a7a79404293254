#!/usr/bin/env bash
# Checks the Debian package of a cross build (`cmake --workflow --preset ARCH` makes it):
# its name, Architecture and Depends lines, that lintian finds no error and no warning, that it
# holds the programs built for that machine, the man pages (English and Hungarian) and the
# documentation, and that the unpacked programs run under qemu-user and answer as they do here
# (the checker of students' programs with them: built for that machine, its man pages, it passes
# a model).
# Usage: tests/deb-foreign.sh arm64|armhf
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/example-answers.sh
arch=$1
case $arch in
  arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 machine='ARM aarch64' ;;
  armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm machine='ARM, EABI5' ;;
  *) echo "deb-foreign: no such architecture: $arch" >&2; exit 2 ;;
esac
mapfile -t programs < build/"$arch"/programs.txt

deb=$(ls build/"$arch"/data-exercises_*_"$arch".deb)
failed=0
fail() { echo "deb-foreign: $arch: $*" >&2; failed=1; }

[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture is not $arch"
# The C library at the newest symbol version that the programs ask for, as on amd64.
[[ "$(dpkg-deb -f "$deb" Depends)" =~ ^libc6\ \(\>=\ 2\.[0-9]+\)$ ]] ||
  fail "Depends is '$(dpkg-deb -f "$deb" Depends)'"
lintian --allow-root --pedantic --fail-on error,warning "$deb" > /dev/null ||
  fail "lintian finds errors or warnings"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
for program in "${programs[@]}" check-exercise; do
  file -b "$work/usr/bin/$program" | grep -qF "$machine" || fail "$program is not built for $machine"
  [ -s "$work/usr/share/man/man1/$program.1.gz" ] || fail "no man page for $program"
  [ -s "$work/usr/share/man/hu/man1/$program.1.gz" ] || fail "no Hungarian man page for $program"
done
for doc in README.md copyright changelog.gz examples/complex-array.txt \
  examples/race-ledger.txt examples/frost-days.txt; do
  [ -s "$work/usr/share/doc/data-exercises/$doc" ] || fail "no $doc"
done

expect() {  # expect PROGRAM INPUT LINE: the unpacked PROGRAM writes LINE for INPUT
  if ! printf '%s' "$2" | "$qemu" -L "/usr/$triplet" "$work/usr/bin/$1" | grep -qxF "$3"; then
    fail "$1 did not write '$3'"
  fi
}
expect_answers "$work/usr/share/doc/data-exercises/examples" /
version=$("$qemu" -L "/usr/$triplet" "$work/usr/bin/check-exercise" --version | head -n1)
[ "$version" = "check-exercise (data-exercises) $(dpkg-deb -f "$deb" Version)" ] ||
  fail "check-exercise --version wrote '$version'"
# The checker passes a model checked against itself. Under qemu-user it cannot start the foreign
# models by itself (no binfmt here), but it can start a script of this machine: a copy of it,
# beside scripts named as the programs that run the unpacked ones under qemu-user.
mkdir "$work/checker"
cp "$work/usr/bin/check-exercise" "$work/checker/"
for program in "${programs[@]}"; do
  printf '#!/bin/sh\nexec %s -L /usr/%s %s "$@"\n' "$qemu" "$triplet" "$work/usr/bin/$program" \
    > "$work/checker/$program"
  chmod +x "$work/checker/$program"
done
if ! (cd / && PATH="$work/checker:$PATH" "$qemu" -L "/usr/$triplet" "$work/checker/check-exercise" \
  prime-test prime-test < /dev/null) | grep -qE '^prime-test: ([0-9]+)/\1 eset rendben$'; then
  fail "check-exercise did not pass the model"
fi

[ "$failed" = 0 ] && echo "deb-foreign: $(basename "$deb") holds $arch programs, which run"
exit "$failed"

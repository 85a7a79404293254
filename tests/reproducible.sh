#!/usr/bin/env bash
# Builds the packages twice from the commit at hand, in two fresh clones at different paths and
# at different times, with no SOURCE_DATE_EPOCH in the environment, and checks that each
# package comes out byte for byte the same: the amd64 and arm64 Debian packages, the Windows
# zip and the web page's zip. Where they differ, diffoscope shows how.
set -euo pipefail
cd "$(dirname "$0")/.."
unset SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build() {  # build FOLDER: clones the commit into FOLDER and makes its four packages there
  git clone -q --no-local . "$1"
  cd "$1"
  cmake --workflow --preset release
  (cd build/release && cpack -G DEB)
  cmake --preset arm64 -DBUILD_TESTING=OFF
  cmake --build --preset arm64
  (cd build/arm64 && cpack -G DEB)
  cmake --preset windows -DBUILD_TESTING=OFF
  cmake --build --preset windows
  (cd build/windows && cpack -G ZIP)
  cmake --preset web -DBUILD_TESTING=OFF
  cmake --build --preset web
  (cd build/web && cpack -G ZIP)
  cd - > /dev/null
}
build "$work/first" > "$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
sleep 2
build "$work/a/later/second" > "$work/second.log" 2>&1 || { cat "$work/second.log"; exit 1; }

failed=0
cd "$work/first/build"
for package in release/data-exercises_*_amd64.deb arm64/data-exercises_*_arm64.deb \
  windows/data-exercises-*-win64.zip windows/data-exercises-*-win64.msi \
  web/data-exercises-*-web.zip; do
  first=$work/first/build/$package
  second=$work/a/later/second/build/$package
  [ -f "$first" ] || { echo "reproducible: the build made no $package" >&2; failed=1; continue; }
  if cmp -s "$first" "$second"; then
    echo "reproducible: $(basename "$first")"
  else
    echo "reproducible: $(basename "$first") differs between the two builds:" >&2
    diffoscope --text - --max-report-size 200000 "$first" "$second" >&2 || true
    failed=1
  fi
done
exit "$failed"

#!/usr/bin/env bash
# Checks the web download that `cmake --workflow --preset web` makes: the zip holds one folder
# with the site (the files of web/site-files.txt, which the service worker keeps for offline
# use, the service worker, and nothing else), the README, the license and the Hungarian guide
# for teachers, in UTF-8 with its byte-order mark and CR LF line ends, as Notepad shows it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/notepad-text.sh

# The site's files, as web/site-files.txt lists them.
site_files=$(grep -v -e '^#' -e '^[[:space:]]*$' web/site-files.txt | sort)
zip=$(ls build/web/data-exercises-*-web.zip)
folder=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
cd "$work/$folder"
failed=0

# The files that the service worker keeps, as its build wrote them into it: the site's files.
kept=$(node -e 'const self = {}; eval(require("fs").readFileSync("sw.js", "utf8")
  .split("\n").find((line) => line.startsWith("self.site = ")));
  console.log(self.site.files.join("\n"))')
if [ "$(sort <<< "$kept")" != "$site_files" ]; then
  echo "zip: the service worker keeps" "$kept" "instead of the site's files" "$site_files" >&2
  failed=1
fi
wanted=$(printf '%s\n' "$site_files" sw.js README.md LICENSE OLVASSEL.txt | sort)
listed=$(find . -type f | sed 's|^\./||' | sort)
if [ "$listed" != "$wanted" ]; then
  echo "zip: $zip holds" "$listed" "instead of" "$wanted" >&2
  failed=1
fi
for file in index.html complex-array.js race-ledger.js frost-days.js prime-test.js manifest.json; do
  if ! grep -qx "$file" <<< "$kept"; then
    echo "zip: the service worker does not keep $file" >&2
    failed=1
  fi
done

guide=OLVASSEL.txt
notepad_text "$guide" || failed=1
# The policy that the guide tells a host to allow is the one the page declares.
policy=$(sed -n 's/.*http-equiv="Content-Security-Policy" content="\([^"]*\)".*/\1/p' index.html)
for directive in "script-src 'self' 'wasm-unsafe-eval'" "style-src 'self' 'unsafe-inline'" \
  "connect-src 'self' data:" "worker-src 'self' blob:"; do
  if ! grep -qF "$directive" <<< "$policy" || ! tr -d '\r' < "$guide" | tr '\n' ' ' |
    sed 's/  */ /g' | grep -qF "$directive"; then
    echo "zip: the page's policy and $guide differ on: $directive" >&2
    failed=1
  fi
done
if [ "$failed" = 0 ]; then echo "web zip: ok"; fi
exit "$failed"

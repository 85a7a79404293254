#!/usr/bin/env bash
# Checks the Windows download that `cmake --workflow --preset windows` makes: the zip holds one
# folder with the four programs, the README, the license, the Hungarian guide and the example
# data files; the guide is UTF-8 with CR LF line ends, for Notepad; each program imports no DLL
# but two that every Windows has; and each runs from the unpacked folder, through Wine, as the
# README tells a Windows user to run it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/notepad-text.sh
programs=(complex-array race-ledger frost-days prime-test)

zip=$(ls build/windows/data-exercises-*-win64.zip)
folder=$(basename "$zip" .zip)
expected=(README.md LICENSE OLVASSEL.txt examples/complex-array.txt examples/race-ledger.txt
  examples/frost-days.txt)
for program in "${programs[@]}" check-exercise; do expected+=("$program.exe"); done
wanted=$(printf "$folder/%s\n" "${expected[@]}" | sort)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
failed=0
if [ "$listed" != "$wanted" ]; then
  echo "zip: $zip holds" "$listed" "instead of" "$wanted" >&2
  failed=1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
cd "$work/$folder"

guide=OLVASSEL.txt
notepad_text "$guide" || failed=1

for program in "${programs[@]}" check-exercise; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$program.exe" | sed -n 's/^\s*DLL Name: //p' | sort -u |
    paste -sd ' ')
  if [ "$dlls" != "KERNEL32.dll msvcrt.dll" ]; then
    echo "zip: $program.exe needs $dlls" >&2
    failed=1
  fi
done

# The tests' Wine folder, when they have made it.
export WINEPREFIX="${WINEPREFIX:-$OLDPWD/build/windows/tests/wine/prefix}" WINEDEBUG=-all
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
expect() {  # expect PROGRAM INPUT LINE: PROGRAM.exe writes LINE, ended by CR LF, for INPUT
  # Output into a file: the processes that Wine starts beside the program would hold a pipe.
  printf '%s' "$2" | "$wine" "$1.exe" > "$work/out" 2>&1 || true
  if ! grep -qxF "$3"$'\r' "$work/out"; then
    echo "zip: $1.exe did not write '$3'" >&2
    failed=1
  fi
}
expect complex-array 'f examples\complex-array.txt n' "Tomb-szorzat: -15-29i"
expect race-ledger 'f examples\race-ledger.txt n' "Ekkor osszesen 3000 Forintunk volt."
expect frost-days 'f examples\frost-days.txt n' "Legmagasabb, fagypont alatti homerseklet: -1 fok."
expect prime-test "2147483647" "A(z) 2147483647 primszam."
# The checker finds the models beside it: a model checked against itself passes every case.
"$wine" check-exercise.exe prime-test prime-test.exe < /dev/null > "$work/out" 2>&1 || true
if ! grep -qE $'^prime-test.exe: ([0-9]+)/\\1 eset rendben\r$' "$work/out"; then
  echo "zip: check-exercise.exe did not pass the model:" "$(head -n5 "$work/out")" >&2
  failed=1
fi

[ "$failed" = 0 ] && echo "zip: $(basename "$zip") holds the programs, which run on their own"
exit "$failed"

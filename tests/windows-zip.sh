#!/usr/bin/env bash
# Checks the Windows download that `cmake --workflow --preset windows` makes: the zip holds one
# folder with the four programs, the README, the license, the Hungarian guide and the example
# data files; every text file has a name that Windows opens (.txt) and CR LF line ends, for
# every Notepad, and the guide is UTF-8 with a byte-order mark; each program imports no DLL but
# two that every Windows has, and carries what Explorer's Properties and inventory tools read:
# its version resource (read back by windres), its icon and its manifest; and each runs from the
# unpacked folder, through Wine, as the README tells a Windows user to run it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/notepad-text.sh
. tests/example-answers.sh
# The Windows programs, a line each, NAME|DESCRIPTION, as packaging/product.cmake lists them.
windows_programs=$(cmake -P packaging/product.cmake 2>&1)
mapfile -t programs < <(cut -d'|' -f1 <<< "$windows_programs")

zip=$(ls build/windows/data-exercises-*-win64.zip)
folder=$(basename "$zip" .zip)
expected=(README.txt LICENSE.txt OLVASSEL.txt examples/complex-array.txt examples/race-ledger.txt
  examples/frost-days.txt)
for program in "${programs[@]}"; do expected+=("$program.exe"); done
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
while read -r file; do
  case $file in
    *.exe) ;;
    *.txt) crlf_text "$file" || failed=1 ;;
    *) echo "zip: $file has a name that Windows opens with nothing" >&2; failed=1 ;;
  esac
done < <(find . -type f | sort)

for program in "${programs[@]}"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$program.exe" | sed -n 's/^\s*DLL Name: //p' | sort -u |
    paste -sd ' ')
  if [ "$dlls" != "KERNEL32.dll msvcrt.dll" ]; then
    echo "zip: $program.exe needs $dlls" >&2
    failed=1
  fi
done

# The resources of each program, as windres reads them back
# from the .exe into the text of a resource script: the version's numbers and strings (a string
# with a letter outside ASCII written L"...", the letter as \ooo or \xhhhh), the icon in 16 and
# in 256 pixels (written 0), and the manifest, a line of it each.
version=${folder#data-exercises-}
version=${version%-win64}
while IFS='|' read -r program description; do
  script=$(x86_64-w64-mingw32-windres -J coff -i "$program.exe" -O rc 2>&1 | tr -d '\r') || true
  values=$(sed -En 's/^ *VALUE "/"/p' <<< "$script" | sed 's/ L"/ "/' |
    perl -CS -pe 's/\\x([0-9a-fA-F]{4})/chr(hex($1))/ge; s/\\([0-7]{3})/chr(oct($1))/ge')
  for value in "CompanyName|data-exercises developers" "FileDescription|$description" \
    "FileVersion|$version" "ProductVersion|$version" "OriginalFilename|$program.exe" \
    "InternalName|$program" "ProductName|Adatfeldolgozási gyakorlatok"; do
    grep -qxF "\"${value%%|*}\", \"${value#*|}\"" <<< "$values" ||
      { echo "zip: $program.exe lacks the version string $value" >&2; failed=1; }
  done
  for line in "FILEVERSION ${version//./, }, 0" "PRODUCTVERSION ${version//./, }, 0" \
    'VALUE "Translation", 0x40e, 1200' '"\020\020\000\000", 1, 24,' '"\000\000\000\000", 1, 24,' \
    '"        <requestedExecutionLevel level=""asInvoker"" uiAccess=""false""/>\n"' \
    '"      <supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>\n"'; do
    grep -qF "$line" <<< "$script" ||
      { echo "zip: $program.exe lacks '$line' in its resources" >&2; failed=1; }
  done
done <<< "$windows_programs"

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
expect_answers examples "\\"
# The checker finds the models beside it: a model checked against itself passes every case.
"$wine" check-exercise.exe prime-test prime-test.exe < /dev/null > "$work/out" 2>&1 || true
if ! grep -qE $'^prime-test.exe: ([0-9]+)/\\1 eset rendben\r$' "$work/out"; then
  echo "zip: check-exercise.exe did not pass the model:" "$(head -n5 "$work/out")" >&2
  failed=1
fi

[ "$failed" = 0 ] && echo "zip: $(basename "$zip") holds the programs, which run on their own"
exit "$failed"

#!/usr/bin/env bash
# Checks the Windows Installer package that `cmake --workflow --preset windows` makes, as a
# school's IT meets it: msitools read it and its summary names the product, the version and the
# publisher; in a fresh Wine prefix it installs in silence over an older version of itself, and
# again over itself, each time leaving one entry in "Programs and Features"; the files (the
# texts with CR LF line ends), the Start menu's shortcuts (their targets and working folders),
# the entry (its contact and links among the rest), the product's icon and the PATH are what
# they should be; each installed program runs from the folder that its shortcut starts it in,
# through one short dialogue and on its example file, and by its name from any folder; then it
# uninstalls in silence and leaves nothing behind: no file, folder, shortcut, registry key or
# PATH entry.
set -euo pipefail
cd "$(dirname "$0")/.."

msi=$(ls "$PWD"/build/windows/data-exercises-*-win64.msi)
version=${msi##*/data-exercises-}
version=${version%-win64.msi}
files=build/windows/msi-files  # what the build put into the package
product="Adatfeldolgozási gyakorlatok"
publisher="data-exercises developers"
folder='C:\Program Files\Adatfeldolgozasi gyakorlatok'
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d)
# A prefix of its own. No Mono or Gecko to offer, and no menu entries for this machine's desktop.
export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
room() { df -h --output=avail "$work" | tail -n1 | tr -d ' '; }  # the room left on $work's disk
# At the end, the server stopped and the work removed; after a failure, or a step that the
# script cannot go on from (a full disk stops it), first the room left and what Wine said.
ended=
finish() {
  local status=$?
  if [ "$status" != 0 ]; then
    [ -n "$ended" ] || echo "msi: stopped before its end with status $status" >&2
    echo "msi: $(room) left on the disk; what Wine wrote on standard error:" >&2
    cat "$work/wine.log" >&2 || true
  fi
  "$wineserver" -k 2> /dev/null || true
  rm -rf "$work"
}
trap finish EXIT
drive=$WINEPREFIX/drive_c
installed=$drive/${folder#C:\\}
installed=${installed//\\//}
failed=0
fail() {
  echo "msi: $*" >&2
  failed=1
}

# The tables and the summary, as msitools read them.
msiinfo tables "$msi" > "$work/tables" || fail "msiinfo cannot list the tables"
for table in File Component Shortcut Environment Upgrade Property; do
  grep -qx "$table" "$work/tables" || fail "no $table table"
done
msiinfo suminfo "$msi" > "$work/summary" || fail "msiinfo cannot read the summary"
for line in "Subject: $product $version" "Author: $publisher" "Template: x64;1038"; do
  grep -qxF "$line" "$work/summary" || fail "the summary lacks '$line'"
done
property() {  # property PACKAGE NAME: the value of NAME in the package's Property table
  msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}

# An older version of the same package, to upgrade from.
cp -r "$files" "$work/files"
mkdir "$work/old"
old=$work/old/data-exercises-0.9.0-win64.msi
cmake -D FILES="$work/files" -D OUTPUT="$old" -D VERSION=0.9.0 -D SOURCE_DATE_EPOCH=1767225600 \
  -D ICON=build/windows/resources/program.ico \
  -D WIXL="$(command -v wixl)" -D MSIBUILD="$(command -v msibuild)" \
  -D PYTHON="$(command -v python3)" -P packaging/msi.cmake
new_code=$(property "$msi" ProductCode)
old_code=$(property "$old" ProductCode)
[ "$(property "$msi" ProductVersion)" = "$version" ] || fail "ProductVersion is not $version"
[ "$(property "$msi" ALLUSERS)" = 1 ] || fail "not a per-machine package"
if [ "$(property "$old" UpgradeCode)" != "$(property "$msi" UpgradeCode)" ] ||
  [ "$old_code" = "$new_code" ]; then
  fail "0.9.0 and $version do not share only the upgrade code"
fi

# Each step is run to its end: msiexec leaves its service running, and the registry reaches its
# files when the server ends.
run() {
  "$wine" "$@" 2>> "$work/wine.log"
  "$wineserver" -w
}
work_windows="Z:${work//\//\\}"  # $work as Wine's programs name it
# install VERB FILE: msiexec VERB FILE /qn, in FILE's folder, as IT would type it, with its log.
# The step has ended when msiexec has returned and every process of the prefix has ended, the
# server too, which then saves the registry into its files. It has done its work if msiexec's
# status is 0 and its log ends the INSTALL action (which removing runs too) with "Return value 1";
# else the log's lines that say why are shown: the actions that failed ("Return value 3") with
# what came before them, the errors, and the log's end.
installs=0
install() {
  local log status=0
  installs=$((installs + 1))
  log=msiexec-$installs.log
  (cd "$(dirname "$2")" &&
    "$wine" msiexec "$1" "$(basename "$2")" /qn '/l*v' "$work_windows\\$log" 2>> "$work/wine.log") ||
    status=$?
  "$wineserver" -w
  log=$work/$log
  if [ "$status" = 0 ] && grep -a 'Action ended [0-9:]*: INSTALL\.' "$log" 2> /dev/null |
    tail -n1 | grep -q 'Return value 1\.'; then
    return 0
  fi
  fail "msiexec $1 $2 ended with status $status, with $(room) left on the disk; its log:"
  if [ ! -s "$log" ]; then
    echo "msi: (none written)" >&2
    return 0
  fi
  # In the package's code page; what is not in it is left out. Nothing is written on the disk,
  # which may be full.
  local text
  text=$(iconv -c -f CP1250 -t UTF-8 "$log" | tr -d '\r') || true
  {
    echo "--- the actions that failed, with the lines before them:"
    printf '%s\n' "$text" | grep -n -B 12 'Return value 3\.' | tail -n 60 || true
    echo "--- the errors:"
    printf '%s\n' "$text" | grep -n -iE 'error|fail|could not|cannot' | tail -n 20 || true
    echo "--- its end:"
    printf '%s\n' "$text" | tail -n 15
  } >&2
}
# The entries of "Programs and Features", as a .reg file in UTF-8.
entries() {
  run reg export 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    "$work_windows\\uninstall.reg" /y > /dev/null
  iconv -f UTF-16 -t UTF-8 "$work/uninstall.reg" | tr -d '\r'
}
# The system's PATH. Wine leaves the semicolon before a part that it removes, which Windows
# removes too: the empty parts are left out.
path() {
  run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
    tr -d '\r' | sed -n 's/^ *PATH *REG_EXPAND_SZ *//p' | tr -s ';' | sed 's/;$//'
}
# entry CODE: the lines of the entry of the product CODE in the file of entries on the input.
entry() {
  key="[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1]" \
    awk '$0 == ENVIRON["key"] { on = 1; next } /^\[/ { on = 0 } on'
}
publishers() { grep -cxF "\"Publisher\"=\"$publisher\"" "$1" || true; }  # entries of ours
packed() {  # packed GUID: the GUID as Windows Installer's keys name it
  local g=${1//[\{\}-]/} i out
  out=$(rev <<< "${g:0:8}")$(rev <<< "${g:8:4}")$(rev <<< "${g:12:4}")
  for i in 16 18 20 22 24 26 28 30; do out+=${g:i+1:1}${g:i:1}; done
  echo "$out"
}
# traces NAME: lists the files and folders under C: into NAME.files, and into NAME.registry
# what in the registry names the package: its name, the codes of both versions, as written and
# as Windows Installer packs them.
traces() {
  (cd "$drive" && find . | sort) > "$work/$1.files"
  grep -hiE "Adatfeldolgoz|data-exercises|${new_code//[\{\}]/}|${old_code//[\{\}]/}|$(
    packed "$new_code")|$(packed "$old_code")|$(packed "$(property "$msi" UpgradeCode)")" \
    "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" > "$work/$1.registry" || true
}

run wineboot --init > /dev/null 2>&1
traces before
path_before=$(path)

install /i "$old"
entries > "$work/entries"
if [ "$(publishers "$work/entries")" != 1 ] ||
  ! entry "$old_code" < "$work/entries" | grep -qxF '"DisplayVersion"="0.9.0"'; then
  fail "0.9.0 did not install with one entry:" "$(cat "$work/entries")"
fi
# A program by its name alone, from another folder, in a session started after the install.
# Here, before the upgrade: Wine's cmd stops looking at an empty part of the PATH, which Wine
# itself leaves when it removes the older version's part.
"$wine" cmd /c "prime-test --version" < /dev/null > "$work/out" 2>&1 || true
[ "$(head -n1 "$work/out")" = "prime-test (data-exercises) $version"$'\r' ] ||
  fail "prime-test is not found on the PATH:" "$(cat "$work/out")"
"$wineserver" -w
install /i "$msi"
install /i "$msi"
entries > "$work/entries"
[ "$(publishers "$work/entries")" = 1 ] ||
  fail "after the upgrade and the same version again, not one entry:" "$(cat "$work/entries")"
# The entry of this version, with what Programs and Features shows.
entry "$new_code" < "$work/entries" > "$work/entry"
reg_folder=${folder//\\/\\\\}  # as a .reg file writes it, each backslash doubled
for line in "\"DisplayName\"=\"$product\"" "\"DisplayVersion\"=\"$version\"" \
  "\"Publisher\"=\"$publisher\"" "\"HelpLink\"=\"$reg_folder\\\\OLVASSEL.txt\"" \
  "\"InstallLocation\"=\"$reg_folder\\\\\"" '"NoModify"=dword:00000001' \
  "\"Contact\"=\"$publisher <data-exercises@example.org>\"" \
  "\"URLInfoAbout\"=\"$reg_folder\\\\README.txt\""; do
  grep -qxF "$line" "$work/entry" || fail "the entry $new_code lacks $line"
done

# The files, the same bytes as the build's, the texts with CR LF line ends.
diff -r "$files" "$installed" > /dev/null || fail "$folder does not hold what the build made"
. tests/notepad-text.sh
while read -r text; do crlf_text "$text" || failed=1; done < <(find "$installed" -name '*.txt')
# The icon that the entry shows (ARPPRODUCTICON): the programs' icon, which Windows Installer
# keeps in its own folder while the product is installed and names in the product's key (Wine
# there alone, Windows in the entry too, as DisplayIcon).
icon=$(run reg query "HKLM\\Software\\Classes\\Installer\\Products\\$(packed "$new_code")" \
  /v ProductIcon | tr -d '\r' | sed -n 's/^ *ProductIcon *REG_SZ *C:\\//p')
cmp -s "$drive/${icon//\\//}" build/windows/resources/program.ico ||
  fail "the product's icon is not the programs' icon: '$icon'"

# The shortcuts. Windows puts a per-machine package's (ALLUSERS=1) Start menu folder into the
# all-users Start menu (ProgramData); Wine 8 puts it into the user's, whatever the package
# asks: either will do, but only one.
bytes() { dd if="$1" bs=1 skip="$2" count="$3" status=none; }  # bytes FILE OFFSET COUNT
u16() { bytes "$1" "$2" 2 | od -An -tu2 | tr -d ' '; }
u32() { bytes "$1" "$2" 4 | od -An -tu4 | tr -d ' '; }
text() { bytes "$1" "$2" 1000 | tr '\0' '\n' | sed -n 1p; }  # text FILE OFFSET: a C string
# lnk FILE: the target and the working folder of the shortcut FILE, a line each, read from the
# Shell Link format: a header, the target as a list of items, then as a path (LinkInfo), then
# the strings (name, relative path, working folder, arguments, icon) that the flags announce.
lnk() {
  local file=$1 flags position info count bit target='' working=''
  flags=$(u32 "$file" 20)
  position=76
  if ((flags & 1)); then position=$((position + 2 + $(u16 "$file" $position))); fi
  if ((flags & 2)); then
    info=$position
    # The local path and the suffix after it.
    target=$(text "$file" $((info + $(u32 "$file" $((info + 16))))))
    target+=$(text "$file" $((info + $(u32 "$file" $((info + 24))))))
    position=$((info + $(u32 "$file" $info)))
  fi
  ((flags & 128)) || echo "$file: strings not in UTF-16" >&2
  for bit in 4 8 16 32 64; do
    ((flags & bit)) || continue
    count=$(u16 "$file" $position)
    if ((bit == 16)); then
      # Wine counts the string's closing zero too.
      working=$(bytes "$file" $((position + 2)) $((count * 2)) | iconv -f UTF-16LE -t UTF-8 |
        tr -d '\0')
    fi
    position=$((position + 2 + count * 2))
  done
  printf '%s\n%s\n' "$target" "$working"
}
menus=$(find "$drive/ProgramData" "$drive/users" -path "*/Start Menu/Programs/$product" -type d)
if [ "$(wc -l <<< "$menus")" != 1 ] || [ -z "$menus" ]; then
  fail "not one Start menu folder '$product':" "$menus"
else
  shortcuts=("Komplex számok|complex-array.exe" "Lóverseny-könyvelés|race-ledger.exe"
    "Fagyos napok|frost-days.exe" "Prímszám-vizsgálat|prime-test.exe"
    "Útmutató (OLVASSEL)|OLVASSEL.txt")
  [ "$(ls "$menus")" = "$(printf '%s.lnk\n' "${shortcuts[@]%%|*}" | sort)" ] ||
    fail "the Start menu folder holds" "$(ls "$menus")"
  for shortcut in "${shortcuts[@]}"; do
    name=${shortcut%%|*}
    [ -f "$menus/$name.lnk" ] || continue
    wanted=$(printf '%s\n%s\n' "$folder\\${shortcut#*|}" "$folder\\")
    [ "$(lnk "$menus/$name.lnk")" = "$wanted" ] ||
      fail "shortcut $name: target and working folder" "$(lnk "$menus/$name.lnk")"
  done
fi

# The folder at the end of the PATH.
path_installed=$(path)
[ "$path_installed" = "$path_before;$folder\\" ] || fail "PATH is $path_installed"

# Each program in the folder where its shortcut starts it, with its answers from a pipe, and its
# whole output: one dialogue at the keyboard, one on the example file (prime-test reads no file).
dialogues=(
  "complex-array|f examples\\complex-array.txt n|KOMPLEX SZAMOK KEPZESE
Feldolgozas:
Fajlbol [F]
Billentyurol [B]
Valasztas: Fajlnev: 2+3i
4+5i
-1+1i
EREDMENYEK:
Tomb-osszeg: 5+9i
Tomb-szorzat: -15-29i
Ujrainditas (I/N): "
  "complex-array|b 2 1 2 3 -4 n|KOMPLEX SZAMOK KEPZESE
Feldolgozas:
Fajlbol [F]
Billentyurol [B]
Valasztas: Tomb elemszama: 1. szam valos resze: 1. szam kepzetes resze: \
2. szam valos resze: 2. szam kepzetes resze: EREDMENYEK:
Tomb-osszeg: 4-2i
Tomb-szorzat: 11+2i
Ujrainditas (I/N): "
  "race-ledger|f examples\\race-ledger.txt n|LOVERSENY-KONYVELES
Adatok beolvasasa
Fajlbol [F]
Billentyurol [B]
Fajlnev: Hetek szama: 6
1. het eredmenye: 1500
2. het eredmenye: -2000
3. het eredmenye: 3500
4. het eredmenye: -500
5. het eredmenye: -4000
6. het eredmenye: 2000
Legjobb anyagi helyzetunk: 3. het;
Ekkor osszesen 3000 Forintunk volt.
Futtassam ujra (I/N)? "
  "race-ledger|b 3 100 -50 20 n|LOVERSENY-KONYVELES
Adatok beolvasasa
Fajlbol [F]
Billentyurol [B]
Konyvelendo hetek szama: 1. het eredmenye: 2. het eredmenye: 3. het eredmenye: \
Legjobb anyagi helyzetunk: 1. het;
Ekkor osszesen 100 Forintunk volt.
Futtassam ujra (I/N)? "
  "frost-days|f examples\\frost-days.txt n|ADATOK BEOLVASASA
Fajlbol [F]
Billentyurol [B]
Fajlnev: Napok szama: 7
1. napi homerseklet: -3.5
2. napi homerseklet: -1
3. napi homerseklet: 2
4. napi homerseklet: -1
5. napi homerseklet: 0
6. napi homerseklet: -12.25
7. napi homerseklet: 4.5
Legmagasabb, fagypont alatti homerseklet napja: 4.
Legmagasabb, fagypont alatti homerseklet: -1 fok.
Futtassam ujra (I/N)? "
  "frost-days|b 3 -2 1.5 -0.5 n|ADATOK BEOLVASASA
Fajlbol [F]
Billentyurol [B]
Napok szama (1-365): 1. napi homerseklet: 2. napi homerseklet: 3. napi homerseklet: \
Legmagasabb, fagypont alatti homerseklet napja: 3.
Legmagasabb, fagypont alatti homerseklet: -0.5 fok.
Futtassam ujra (I/N)? "
  "prime-test|91|PRIMSZAMOK VIZSGALATA

Szam: 
A(z) 91 nem primszam.
"
)
for dialogue in "${dialogues[@]}"; do
  IFS='|' read -r -d '' program answers expected <<< "$dialogue" || true
  expected=${expected%$'\n'}  # the newline that <<< adds
  # Output into a file: the processes that Wine starts beside the program would hold a pipe.
  status=0
  read -ra lines <<< "$answers"
  (cd "$installed" && printf '%s\n' "${lines[@]}" | "$wine" "$program.exe" > "$work/out" 2>&1) ||
    status=$?
  if [ "$status" != 0 ] || ! cmp -s "$work/out" <(printf '%s' "${expected//$'\n'/$'\r\n'}"); then
    fail "$program, answering '$answers', ended with status $status and wrote:" \
      "$(cat -A "$work/out")"
  fi
done
# The checker in the installed folder takes the models from beside it: a model passes.
(cd "$installed" && "$wine" check-exercise.exe prime-test prime-test.exe < /dev/null > "$work/out" \
  2>&1) || true
grep -qE $'^prime-test.exe: ([0-9]+)/\\1 eset rendben\r$' "$work/out" ||
  fail "check-exercise.exe did not pass the model:" "$(head -n5 "$work/out")"
"$wineserver" -w
traces installed
[ -s "$work/installed.registry" ] || fail "the registry does not name the package once installed"

# Uninstalled, nothing is left but C:\windows\Installer, the Windows Installer's own folder,
# which every Windows has (a fresh Wine prefix has not made it yet).
install /x "$msi"
traces after
[ "$(grep -vx './windows/Installer' "$work/after.files")" = "$(cat "$work/before.files")" ] ||
  fail "left after uninstalling:" "$(diff "$work/before.files" "$work/after.files")"
[ -s "$work/after.registry" ] && fail "left in the registry:" "$(cat "$work/after.registry")"
path_after=$(path)
[ "$path_after" = "$path_before" ] || fail "PATH is left as $path_after"

ended=1
# The script's status is this line's: 1 after a failure.
[ "$failed" = 0 ] && echo "msi: $(basename "$msi") installs, upgrades, runs and uninstalls"

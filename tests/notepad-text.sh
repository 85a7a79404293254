# shellcheck shell=bash
# Sourced by the zip checks (web-zip.sh, windows-zip.sh) and windows-msi.sh.
# crlf_text FILE: FILE has a CR before every LF and ends with CR LF, as every Notepad shows it
# line by line; otherwise says what is wrong on standard error and returns 1.
crlf_text() {
  if grep -qv $'\r$' "$1" || [ "$(tail -c2 "$1" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
    echo "$1 has a line end that is not CR LF" >&2
    return 1
  fi
}
# notepad_text FILE: FILE is UTF-8 with its byte-order mark, which every Notepad takes as UTF-8,
# and its line ends are CR LF; otherwise says what is wrong on standard error and returns 1.
notepad_text() {
  local file=$1 status=0
  if [ "$(head -c3 "$file" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
    ! iconv -f UTF-8 -t UTF-8 "$file" > /dev/null 2>&1; then
    echo "zip: $file is not UTF-8 with a byte-order mark" >&2
    status=1
  fi
  crlf_text "$file" || status=1
  return "$status"
}

# shellcheck shell=bash
# Sourced by the zip checks (web-zip.sh, windows-zip.sh).
# notepad_text FILE: FILE is UTF-8 with its byte-order mark, which every Notepad takes as UTF-8,
# and has a CR before every LF; otherwise says what is wrong on standard error and returns 1.
notepad_text() {
  local file=$1 status=0
  if [ "$(head -c3 "$file" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
    ! iconv -f UTF-8 -t UTF-8 "$file" > /dev/null 2>&1; then
    echo "zip: $file is not UTF-8 with a byte-order mark" >&2
    status=1
  fi
  if grep -qv $'\r$' "$file" || [ "$(tail -c2 "$file" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
    echo "zip: $file has a line end that is not CR LF" >&2
    status=1
  fi
  return "$status"
}

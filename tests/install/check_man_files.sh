#!/usr/bin/env bash
# check_man_files.sh PAGE FILE...
# The manual page's FILES section names each of the files: every file the program keeps in the
# player's directory, so that a player who finds one there can look up what it is.
set -euo pipefail
page="$1"
shift
files="$(zcat -f "$page" | sed -n '/^\.SH FILES/,/^\.SH /p')"
failed=0
for file in "$@"; do
  if ! grep -q "^\.I $file\b\|^\.IR $file\b\|^\.I [^ ]*\b$file\b" <<<"$files"; then
    echo "$page: FILES does not name $file"
    failed=1
  fi
done
exit "$failed"

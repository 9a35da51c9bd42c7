#!/usr/bin/env bash
# check_readme.sh DOC_DIR
# The installed README is a player's: it begins with the game and how to play it, the build's
# commands come after that, and every picture it shows is installed beside it.
set -euo pipefail
readme="$1/README.md"
failed=0
first_section="$(grep -m1 '^## ' "$readme")"
if [ "$first_section" != "## Playing" ]; then
  echo "$readme begins with $first_section"
  failed=1
fi
if sed -n '1,/^## Playing$/p' "$readme" | grep -q 'cmake'; then
  echo "$readme has build commands before how to play"
  failed=1
fi
pictures=0
while read -r link; do
  pictures=$((pictures + 1))
  if [ ! -f "$1/$link" ]; then
    echo "$readme shows $link, which is not installed"
    failed=1
  fi
done < <(grep -o '](\([^)]*\.png\))' "$readme" | sed 's/^](\(.*\))$/\1/')
if [ "$pictures" -eq 0 ]; then
  echo "$readme shows no pictures: the bonus squares' table is gone"
  failed=1
fi
exit "$failed"

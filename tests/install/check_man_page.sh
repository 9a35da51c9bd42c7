#!/usr/bin/env bash
# check_man_page.sh PROGRAM PAGE
# The manual page formats without a warning from groff, and its OPTIONS list the flags of the
# program's --help, in the same order: a flag added to a program's table needs its entry.
set -euo pipefail
program="$1"
page="$2"

warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  echo "$page: groff warns"
  exit 1
fi

flags_of_help="$("$program" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p')"
# The page's options: each a .TP whose next line begins with the flag in bold, \fB\-\-flag\fR, the
# dashes escaped.
flags_of_page="$(zcat -f "$page" |
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' |
  sed -n '/^\.TP$/{n;s/^\\fB\(\(\\-\|[a-z0-9]\)*\)\\fR.*$/\1/p;}' |
  sed 's/\\-/-/g')"
if [ "$flags_of_help" != "$flags_of_page" ]; then
  echo "$page lists other options than $(basename "$program") --help:"
  diff <(printf '%s\n' "$flags_of_help") <(printf '%s\n' "$flags_of_page") || true
  exit 1
fi

#!/usr/bin/env bash
# quiet_check.sh COMMAND [ARGUMENT]...
# Passes when the command succeeds and says nothing: validators print their warnings and end
# with status 0 all the same.
set -uo pipefail
output="$("$@" 2>&1)"
status=$?
if [ $status -ne 0 ] || [ -n "$output" ]; then
  printf '%s\n' "$output"
  echo "$1 failed (status $status)"
  exit 1
fi

#!/usr/bin/env bash
# check_package.sh BUILD_DIR WORK_DIR
# Makes the Debian package of the build with CPack and has lintian check it: no error and no
# warning.
set -euo pipefail
build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
package=("$work"/pairfall_*.deb)
# lintian warns on standard error that it runs as root, which is how CI runs.
lintian --fail-on error,warning --tag-display-limit 0 "${package[0]}" 2> >(grep -v 'root privileges' >&2)

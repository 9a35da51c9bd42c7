#!/usr/bin/env bash
# check_package.sh BUILD_DIR WORK_DIR
# Makes the Debian package of the build with CPack and checks it: lintian finds no error and no
# warning; apt finds what it depends on; and dpkg installs it into a root of its own and removes it
# again, leaving nothing behind. The system's own packages are never touched.
set -euo pipefail
build="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
log="$work/log"
run() {
  "$@" >>"$log" 2>&1 || {
    cat "$log"
    echo "failed: $*"
    exit 1
  }
}
run cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work"
package=("$work"/pairfall_*.deb)

# lintian warns on standard error that it runs as root, which is how CI runs.
lintian --fail-on error,warning --tag-display-limit 0 "${package[0]}" 2> >(grep -v 'root privileges' >&2)

run apt-get install --simulate --no-install-recommends "${package[0]}"

# A root with an empty package database; what the package depends on is not there, and need not
# be for unpacking and removing it.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg_here=(dpkg --root="$root" --force-depends --force-not-root)
run "${dpkg_here[@]}" --install "${package[0]}"
run test -x "$root/usr/games/pairfall" -a -f "$root/usr/share/pairfall/level.dat"
run "${dpkg_here[@]}" --remove pairfall
left="$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')"
if [ -n "$left" ]; then
  printf '%s\n' "$left"
  echo "the package left these behind"
  exit 1
fi

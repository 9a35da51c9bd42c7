#!/usr/bin/env bash
# check_server_unit.sh STAGED STAGING
# The installed unit of pairfall-server starts the installed program, keeps its sandbox, and
# passes systemd's own check of unit files.
set -euo pipefail
staged="$1"
staging="$2"
unit="$staged/lib/systemd/system/pairfall-server.service"
[ -f "$unit" ] || { echo "no unit at $unit"; exit 1; }
program="$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")"
[ "$program" = /usr/games/pairfall-server ] || { echo "the unit starts $program"; exit 1; }
[ -x "$staging$program" ] || { echo "$program is not installed"; exit 1; }
# The checker of rated matches, which the server starts from beside its own file.
[ -x "$staging${program%/*}/pairfall-check" ] || { echo "pairfall-check is not installed beside $program"; exit 1; }
for line in DynamicUser=yes ProtectSystem=strict ProtectHome=yes NoNewPrivileges=yes CapabilityBoundingSet= \
            PrivateDevices=yes RestrictAddressFamilies="AF_INET AF_UNIX" StateDirectory=pairfall-server; do
  grep -qx "$line" "$unit" || { echo "the unit lacks $line"; exit 1; }
done
if command -v systemd-analyze >/dev/null; then
  # Checked as it would run from the staged program, on this machine's own units.
  check="$(mktemp -d)"
  trap 'rm -rf "$check"' EXIT
  sed "s|^ExecStart=$program|ExecStart=$staging$program|" "$unit" >"$check/pairfall-server.service"
  systemd-analyze verify --man=no "$check/pairfall-server.service"
  systemd-analyze security --offline=true "$check/pairfall-server.service" 2>/dev/null | tail -n 1 || true
fi
echo "the unit starts $program, sandboxed"

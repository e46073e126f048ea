#!/usr/bin/env bash
# unit_test.sh BOARD SOURCE: the board's systemd unit passes systemd-analyze
# verify without a word, and keeps its hardening.
set -euo pipefail
board=$1 source=$2
unit=$source/packaging/hekiraplane-board.service
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: no systemd-analyze (scripts/install-deps test installs systemd)"
  exit 77
fi
for setting in DynamicUser=yes ProtectSystem=strict ProtectHome=yes StateDirectory=hekiraplane-board \
  NoNewPrivileges=yes PrivateDevices=yes CapabilityBoundingSet= SystemCallFilter=@system-service; do
  grep -qx "$setting" "$unit" || fail "$unit has no $setting"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The same unit on the program of this build, which verify looks for.
sed "s|^ExecStart=/usr/games/hekiraplane-board|ExecStart=$board|" "$unit" >"$tmp/hekiraplane-board.service"
status=0
said=$(systemd-analyze verify --man=no "$tmp/hekiraplane-board.service" 2>&1) || status=$?
if [[ $status -ne 0 && $said == *"Failed to "*"manager"* ]]; then
  echo "SKIP: systemd-analyze cannot run here: $said"
  exit 77
fi
[[ $status -eq 0 && -z $said ]] || fail "systemd-analyze verify (status $status): $said"
echo "the board's unit verifies, with its hardening"

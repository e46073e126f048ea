#!/usr/bin/env bash
# The Windows window's sizing and placement over work areas and DPIs that
# the test's own screen cannot show (tests/wine/screen_checks.cpp): the
# height as the limit of a scale, the frame at each DPI, a window larger
# than the work area.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

out=$(wine "$HEKIRA_WINDOWS_BUILD/screen_checks.exe" 2>&1 | tr -d '\r') && status=0 || status=$?
echo "$out"
if ((status != 0)); then
  echo "FAIL: screen_checks.exe found the cases above wrong (exit status $status)" >&2
  exit 1
fi

#!/usr/bin/env bash
# Without a display the game says so in one line on stderr and exits with 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
# DISPLAY unset, then set to a display that no server serves.
for display in "" ":4095"; do
  status=0
  if [[ -z $display ]]; then
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" \
      >"$work/stdout" 2>"$work/stderr" || status=$?
  else
    timeout 20 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$game" \
      >"$work/stdout" 2>"$work/stderr" || status=$?
  fi
  what="DISPLAY='$display'"
  expect_eq "$status" 1 "exit status with $what"
  expect_eq "$(wc -l <"$work/stderr")" 1 "lines on stderr with $what"
  grep -q '^hekiraplane: cannot open .*display' "$work/stderr" ||
    fail "stderr with $what does not say that the display is missing: $(cat "$work/stderr")"
  grep -q 'Xvfb' "$work/stderr" || fail "stderr with $what does not say how to get one"
  expect_eq "$(cat "$work/stdout")" "" "stdout with $what"
done

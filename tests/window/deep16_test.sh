#!/usr/bin/env bash
# On a 16-bit screen, whose window surface the client image cannot be painted
# into straight, the game converts it and shows the title screen as the
# replay tool paints it, to within the screen's 5 or 6 bits a channel, at
# its own size and scaled.
# (CMake runs it with XVFB_ARGS giving the 16-bit screen.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

depth=$(xdpyinfo | sed -n 's/^ *depth of root window: *\([0-9]*\) planes/\1/p')
expect_eq "$depth" 16 "depth of the screen"

"$(dirname "$1")/hekiraplane-replay" --shot "0:$work/expected.png" ||
  fail "the replay tool could not paint the title screen"
game_start "$1"
id=$(game_window)
for ((i = 0; i < 100; i++)); do
  screenshot "$id" "$work/shown.png"
  differing=$(compare -metric AE -fuzz 5% "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
  [[ $differing == 0 ]] && break
  sleep 0.1
done
[[ $differing == 0 ]] || fail "the window does not show the title screen: $differing pixels differ"

# Scaled by 2 and centred in a larger window, converted all the same.
xdotool windowmove --sync "$id" 0 0 windowsize "$id" 1300 1000
placed "$work/expected.png" 2 10 20 1300 1000 "$work/scaled.png"
for ((i = 0; i < 100; i++)); do
  screenshot "$id" "$work/shown.png"
  differing=$(compare -metric AE -fuzz 5% "$work/shown.png" "$work/scaled.png" null: 2>&1 || true)
  [[ $differing == 0 ]] && break
  sleep 0.1
done
[[ $differing == 0 ]] || fail "the window does not show the title scaled by 2: $differing pixels differ"
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"

#!/usr/bin/env bash
# The window shows the client image pixel for pixel: the title screen as the
# game shows it equals the one that the replay tool paints after the load
# step (the title screen is the same on every course).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

replay="$(dirname "$1")/hekiraplane-replay"
"$replay" --shot "0:$work/expected.png" || fail "the replay tool could not paint the title screen"

game_start "$1"
id=$(game_window)
# The first picture follows the window's mapping closely.
wait_until_shown "$id" "$work/expected.png"
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"

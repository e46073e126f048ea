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
# The first picture follows the window's mapping closely; look until it is there.
for ((i = 0; i < 100; i++)); do
  screenshot "$id" "$work/shown.png"
  same_picture "$work/shown.png" "$work/expected.png" && break
  sleep 0.1
done
same_picture "$work/shown.png" "$work/expected.png" ||
  fail "the window does not show the title screen: $(compare -metric AE "$work/shown.png" \
    "$work/expected.png" null: 2>&1) pixels differ"
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"

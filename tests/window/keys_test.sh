#!/usr/bin/env bash
# Real key presses reach the game: Esc on the title ends the program, with or
# without modifiers held; the space bar starts a game.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
for keys in Escape shift+Escape ctrl+Escape; do
  game_start "$game"
  id=$(game_window)
  focus_window "$id"
  # Held until the game has ended: a press shorter than a tick would be lost.
  xdotool keydown "$keys"
  game_wait
  xdotool keyup "$keys"
  expect_eq "$game_status" 0 "exit status after $keys on the title"
done

# The space bar on the title starts a game: the next tick leaves the title
# screen, and the window shows it.
"$(dirname "$game")/hekiraplane-replay" --shot "0:$work/title.png" ||
  fail "the replay tool could not paint the title screen"
game_start "$game"
id=$(game_window)
focus_window "$id"
wait_until_shown "$id" "$work/title.png"
xdotool keydown space
wait_until_gone "$id" "$work/title.png"
xdotool keyup space
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status after closing the window in a game"

#!/usr/bin/env bash
# Real key presses reach the game: Esc on the title ends the program, with or
# without modifiers held.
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

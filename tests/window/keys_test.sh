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
game_on_title "$game"
space_to_stage
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status after closing the window in a game"

# The key events as the game took them, read from its record.
# The keypad's 8 is the up arrow with NumLock off and VK_NUMPAD8 with NumLock
# on (KP_Up is the key's own symbol, pressed without modifiers).
game_start "$game" --record "$work/keypad.keys"
id=$(game_window)
focus_window "$id"
xdotool key KP_Up
xdotool key Num_Lock
xdotool key KP_Up
wait_for_line "$work/keypad.keys" '^[0-9]+ up 104$' >/dev/null
close_window "$id"
game_wait
expect_eq "$(awk '$1 ~ /^[0-9]+$/ && $2 != "close" && $2 != "end" { print $2, $3 }' "$work/keypad.keys" | paste -sd ' ')" \
  "down up up up down 144 up 144 down 104 up 104" "keypad keys without and with NumLock"

# Up held while the focus goes to another window: the game takes it as let go
# at once, so the plane does not climb on while the player is elsewhere.
game_start "$game" --record "$work/focus.keys"
id=$(game_window)
focus_window "$id"
xdotool keydown Up
wait_for_line "$work/focus.keys" '^[0-9]+ down up$' >/dev/null
other_start
other=$(other_window)
focus_window "$other"
# Up is still held here.
wait_for_line "$work/focus.keys" '^[0-9]+ up up$' >/dev/null
xdotool keyup Up
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status after the focus went elsewhere"

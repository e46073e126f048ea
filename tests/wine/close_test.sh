#!/usr/bin/env bash
# Ending the game under Wine: a click on the close box in the middle of a
# game and Alt+F4 on the title each end it with status 0, the record noting
# the close; a key held as the focus goes to another window is let go.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

wine "$replay_exe" --seed 1 --ticks 1 --shot "1:$work/title.png" ||
  fail "hekiraplane-replay.exe could not paint the title"

# The close box, clicked with the mouse, in a game.
game_start "$wine_bin/wine64" "$game_exe" --record "$work/box.keys"
id=$(game_window)
window_facts
activate "$id"
wait_until_client_shows "$work/title.png"
xdotool keydown space
wait_until_client_leaves "$work/title.png"
xdotool keyup space
read -r x y <<<"${facts[closebox]}"
xdotool mousemove "$x" "$y" click 1
game_wait
expect_eq "$game_status" 0 "exit status after the close box"
closed_last "$work/box.keys" ||
  fail "the record does not end with the close and the ticks run: $(tail -n 2 "$work/box.keys")"

# Alt+F4 on the title: Alt does not keep F4 from the window.
game_start "$wine_bin/wine64" "$game_exe"
id=$(game_window)
window_facts
activate "$id"
xdotool key alt+F4
game_wait
expect_eq "$game_status" 0 "exit status after Alt+F4"

# Up held while the focus goes to another window: the game takes it as let
# go at once.
game_start "$wine_bin/wine64" "$game_exe" --record "$work/focus.keys"
id=$(game_window)
window_facts
activate "$id"
xdotool keydown Up
wait_for_line "$work/focus.keys" '^[0-9]+ down up$' >/dev/null
other_start
other=$(other_window)
focus_window "$other"
wait_for_line "$work/focus.keys" '^[0-9]+ up up$' >/dev/null
xdotool keyup Up
activate "$id"
xdotool key alt+F4
game_wait
expect_eq "$game_status" 0 "exit status after the focus came back"

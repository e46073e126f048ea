#!/usr/bin/env bash
# What Windows itself brings to the game's window, under Wine: no input
# context (an IME would take Space); the window's menu (Alt+Space) lets go
# of a held key and the ticks go on while it is open; the score and distance
# in the system's text colour for controls, as the prefix's registry sets it.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

facts_out=$(wine "$HEKIRA_WINDOWS_BUILD/host_facts.exe" | tr -d '\r') ||
  fail "host_facts.exe could not run the game's host: $facts_out"
expect_eq "$facts_out" "input-context none" "the input context of the game's window"

wine "$replay_exe" --seed 1 --ticks 1 --shot "1:$work/title.png" ||
  fail "hekiraplane-replay.exe could not paint the title"

# The stage, Up held, then the window's menu.
game_start "$wine_bin/wine64" "$game_exe" --record "$work/run.keys"
id=$(game_window)
window_facts
activate "$id"
wait_until_client_shows "$work/title.png"
xdotool keydown space
wait_until_client_leaves "$work/title.png"
xdotool keyup space
xdotool keydown Up
wait_for_line "$work/run.keys" '^[0-9]+ down up$' >/dev/null
xdotool key alt+space
# Up, still held, is let go as the menu opens.
wait_for_line "$work/run.keys" '^[0-9]+ up up$' >/dev/null
# The flight goes on under the menu: the course scrolls in the window's lower
# right, away from the menu at its top left. (Pictures are taken until one
# differs: a busy machine may run no tick between two of them.)
client_shot "$work/menu-1.png"
convert "$work/menu-1.png" -crop 320x240+320+240 +repage "$work/part-1.png"
for ((try = 0; try < 100; try++)); do
  sleep 0.1
  client_shot "$work/menu-2.png"
  convert "$work/menu-2.png" -crop 320x240+320+240 +repage "$work/part-2.png"
  same_picture "$work/part-1.png" "$work/part-2.png" || break
done
same_picture "$work/part-1.png" "$work/part-2.png" &&
  fail "the picture stood still while the window's menu was open: no ticks (pictures: $work/menu-1.png, $work/menu-2.png)"
xdotool key Escape
xdotool keyup Up
xdotool key alt+F4
game_wait
expect_eq "$game_status" 0 "exit status after the menu and Alt+F4"

# A red text colour for controls in the prefix's registry (the server makes
# the text of windows blue): the score and the distance are red. The colour
# goes back to black however the test ends.
restore_colour() {
  wine reg add 'HKCU\Control Panel\Colors' /v ButtonText /d '0 0 0' /f >/dev/null 2>&1 || true
}
trap 'restore_colour; _cleanup' EXIT
wine reg add 'HKCU\Control Panel\Colors' /v ButtonText /d '255 0 0' /f >/dev/null 2>&1 ||
  fail "cannot set the prefix's ButtonText colour"
game_start "$wine_bin/wine64" "$game_exe"
id=$(game_window)
window_facts
activate "$id"
# Until the window shows the title, whatever it shows is not the title either.
wait_until_client_shows "$work/title.png"
xdotool keydown space
wait_until_client_leaves "$work/title.png"
xdotool keyup space
expect_eq "${facts[btntext]} ${facts[windowtext]}" "#FF0000 #0000FF" \
  "the session's text colours of controls and of windows (the registry's, which tests/wine/server and this test set)"
# The labels come with the stage's first frames, later on a busy machine.
for ((try = 0; try < 50; try++)); do
  client_shot "$work/red.png"
  unred=
  for box in "score 89x33+544+8" "distance 161x33+8+8"; do
    read -r what area <<<"$box"
    red=$(count_colour "$work/red.png" "$area" '#FF0000')
    ((red > 20)) || unred="the $what is not in the system's red text colour for controls: $red pixels of #FF0000, $(count_colour "$work/red.png" "$area" '#0000FF') of the text colour of windows, #0000FF"
  done
  [[ -z $unred ]] && break
  sleep 0.1
done
[[ -z $unred ]] || fail "$unred (picture: $work/red.png)"
xdotool key alt+F4
game_wait
expect_eq "$game_status" 0 "exit status after Alt+F4"

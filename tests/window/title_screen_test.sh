#!/usr/bin/env bash
# The game's first screen is the title: black all around, the plane's white
# paper in the middle, the white title over its grey shadow, and the help lines.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# at_least N WHAT: the previous count must reach N.
at_least() {
  (( count >= $1 )) || fail "$2: only $count pixels"
}

game_start "$1"
id=$(game_window)
# The first present follows the mapping closely: wait until the plane shows.
for ((i = 0; i < 100; i++)); do
  screenshot "$id" "$work/title.png"
  count=$(count_colour "$work/title.png" 64x64+288+208 '#FFFFFF')
  (( count >= 300 )) && break
  sleep 0.1
done

for corner in "0 0" "639 0" "0 479" "639 479" "100 250" "540 250"; do
  read -r x y <<<"$corner"
  expect_eq "$(pixel "$id" "$x" "$y")" "#000000" "background at $x,$y"
done

at_least 300 "plane paper in the middle"
count=$(count_colour "$work/title.png" 64x64+288+208 '#000000'); at_least 1500 "black around the plane"
count=$(count_colour "$work/title.png" 467x177+124+68 '#FFFFFF'); at_least 3000 "white title text"
count=$(count_colour "$work/title.png" 467x177+124+68 '#C0C0C0'); at_least 1000 "grey title shadow"
count=$(count_colour "$work/title.png" 313x105+216+320 '#FFFFFF'); at_least 1000 "help lines"
# Nothing but the title, the help and the plane: the score and distance corners stay black.
count=$(count_colour "$work/title.png" 161x33+8+8 '#000000'); at_least $((161 * 33)) "hidden distance label"
count=$(count_colour "$work/title.png" 89x33+544+8 '#000000'); at_least $((89 * 33)) "hidden score label"

close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"

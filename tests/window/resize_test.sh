#!/usr/bin/env bash
# Whatever size the window is given, the game plays on: the picture at the
# largest whole-number scale that fits (at least 1), centred on black, with
# nearest-neighbour pixels; a window smaller than the picture shows its
# top-left part. Sizes are set with xdotool, as a window manager may set any
# size whatever the window's hints say: on the title, whose picture is known
# to the pixel, then during a flight. (CMake gives the test a 1920 x 1080 screen.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
record=$work/game.keys
"$(dirname "$game")/hekiraplane-replay" --seed 1 --shot "0:$work/title.png" ||
  fail "the replay tool could not paint the title screen"

game_on_title "$game" --record "$record"
# At the screen's corner, so that the largest sizes stay on the screen, where
# their pixels can be read.
xdotool windowmove --sync "$id" 0 0

# WIDTH HEIGHT SCALE X Y: a window size and where the picture then lies.
sizes_on_title='641 480 1 0 0
700 500 1 30 10
1300 1000 2 10 20
1919 1079 2 319 59
500 300 1 0 0
639 479 1 0 0
640 480 1 0 0'
while read -r w h scale x y; do
  xdotool windowsize "$id" "$w" "$h"
  placed "$work/title.png" "$scale" "$x" "$y" "$w" "$h" "$work/expected.png"
  wait_until_shown "$id" "$work/expected.png"
done <<<"$sizes_on_title"

# In a flight the picture changes from tick to tick; where it lies is where
# it is not black (the stage has no black at its edges).
space_to_stage
sizes_in_flight='1400 1000 2 60 20
1920 1080 2 320 60
600 400 1 0 0
1000 700 1 180 110
640 480 1 0 0'
while read -r w h scale x y; do
  xdotool windowsize "$id" "$w" "$h"
  shown_w=$((w < 640 ? w : 640 * scale))
  shown_h=$((h < 480 ? h : 480 * scale))
  area="${shown_w}x${shown_h}+$x+$y"
  wait_until_lit "$id" "$area"
  blocky "$work/shown.png" "$area" "$scale" ||
    fail "the picture in a $w x $h window is not scaled by nearest neighbour"
  flight_goes_on "$record"
done <<<"$sizes_in_flight"

close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"
expect_eq "$(cat "$work/stderr")" "" "the game's stderr"

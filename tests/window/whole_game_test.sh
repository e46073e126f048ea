#!/usr/bin/env bash
# A game as a player plays it, in the real window with real keys: the title;
# Space: the stage; Up held: the plane climbs; Up let go: it sinks; Space: the
# rider jumps off the plane and lands again; Esc: the title, which stays while
# Esc is still held; Esc again: the program ends.
#
# The course is made at random from the time of day, so the plane may hit a
# wall at any moment: every check takes pictures until it holds, and leaves out
# the pictures of a blast, in which the rider is not drawn and the plane stands
# still.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
# Without auto-repeat a held key is one key-down: the title must not take the
# Esc press that left the stage.
[[ ${XVFB_ARGS:-} == *-r* ]] || fail "run this with the auto-repeat off: XVFB_ARGS=-r with-xvfb ..."

"$(dirname "$game")/hekiraplane-replay" --shot "0:$work/title.png" ||
  fail "the replay tool could not paint the title screen"
game_on_title "$game"

# Space: the stage, light blue between the green ceiling and floor, with the
# score and the distance in black.
space_to_stage
stage=$work/shown.png
# Ceilings lie at y 10 to 190 and floors at 340 to 470; the plane starts at y 240.
corridor=$(count_colour "$stage" 390x149+250+191 '#C0C0FF')
((corridor >= 390 * 149 * 9 / 10)) || fail "light blue in the corridor: only $corridor pixels"
expect_eq "$(count_colour "$stage" 640x8+0+0 '#00FF00')" $((640 * 8)) "green pixels above the ceiling"
expect_eq "$(count_colour "$stage" 390x8+250+472 '#00FF00')" $((390 * 8)) "green pixels below the floor"
score=$(count_colour "$stage" 89x33+544+8 '#000000')
((score >= 20)) || fail "the score in black: only $score pixels"
distance=$(count_colour "$stage" 161x33+8+8 '#000000')
((distance >= 20)) || fail "the distance in black: only $distance pixels"

# watch_plane CONDITION WHAT: takes pictures until CONDITION PREVIOUS-BOTTOM
# BOTTOM holds for two pictures in a row outside a blast; fails after 300.
watch_plane() {
  local i previous='' bottom
  for ((i = 0; i < 300; i++)); do
    screenshot "$id" "$work/plane.png"
    if in_blast "$work/plane.png"; then
      previous=
      continue
    fi
    bottom=$(plane_bottom "$work/plane.png")
    [[ -n $previous ]] && "$1" "$previous" "$bottom" && return
    previous=$bottom
  done
  fail "the plane never $2 between two pictures"
}
higher() { (($2 < $1 - 4)); }
lower() { (($2 > $1 + 4)); }

xdotool keydown Up
watch_plane higher "climbed with Up held"
xdotool keyup Up
watch_plane lower "sank with Up let go"

# watch_rider CONDITION WHAT: takes pictures until one outside a blast shows the
# rider so; fails after 300.
watch_rider() {
  local i
  for ((i = 0; i < 300; i++)); do
    screenshot "$id" "$work/rider.png"
    in_blast "$work/rider.png" && continue
    "$1" "$work/rider.png" && return
  done
  fail "the rider was never seen $2"
}

# Held, the space bar makes the rider jump again and again until one jump is seen.
xdotool keydown space
watch_rider rider_apart "apart from the plane with Space held"
xdotool keyup space
watch_rider rider_seated "back on the plane"

# Esc: the title again, and it stays up while Esc is still held.
xdotool keydown Escape
wait_until_shown "$id" "$work/title.png"
for ((i = 0; i < 10; i++)); do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended with the Esc press that left the stage"
  screenshot "$id" "$work/held.png"
  same_picture "$work/held.png" "$work/title.png" ||
    fail "the title did not stay up while Esc was held"
  sleep 0.1
done
xdotool keyup Escape

# Esc again, on the title: the program ends at the next tick.
xdotool keydown Escape
game_wait 1
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status after Esc on the title"

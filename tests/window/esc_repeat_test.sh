#!/usr/bin/env bash
# Esc held from the stage into the title: the title comes up and stays until
# the X server repeats the key; the repeated key-down ends the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
# The first repeat comes 3 s after the press: time enough to see the title.
[[ ${XVFB_ARGS:-} == *-ardelay* ]] ||
  fail "run this with a known auto-repeat: XVFB_ARGS='-ardelay 3000 -arinterval 200' with-xvfb ..."

"$(dirname "$game")/hekiraplane-replay" --shot "0:$work/title.png" ||
  fail "the replay tool could not paint the title screen"
game_on_title "$game"
space_to_stage

xdotool keydown Escape
wait_until_shown "$id" "$work/title.png"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before Esc was repeated"
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status after Esc held into the title"

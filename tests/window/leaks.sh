#!/usr/bin/env bash
# The game leaks nothing: run under LeakSanitizer (the sanitizer build) to the
# title, a game, a miss, back to the title and out, with real keys. The leak
# report comes when the program ends; suppressions are in leaks.supp.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
# Without auto-repeat a held Esc is one key-down: the title must not take the
# press that left the game.
xset r off || fail "could not turn the X server's auto-repeat off"

"$(dirname "$game")/hekiraplane-replay" --seed 1 --shot "0:$work/title.png" 2>"$work/replay.err" ||
  fail "the replay tool could not paint the title screen: $(cat "$work/replay.err")"
game_on_title "$game"

space_to_stage

# Without the up arrow the plane sinks until the rider meets the floor: a miss.
for ((i = 0; i < 300; i++)); do
  screenshot "$id" "$work/flight.png"
  in_blast "$work/flight.png" && break
done
in_blast "$work/flight.png" || fail "no blast in 300 pictures of a flight without the up arrow"

xdotool keydown Escape
wait_until_shown "$id" "$work/title.png"
xdotool keyup Escape

xdotool keydown Escape
game_wait
xdotool keyup Escape
if grep -q "LeakSanitizer" "$work/stderr"; then
  fail "the game leaked"
fi
expect_eq "$game_status" 0 "exit status after Esc on the title"

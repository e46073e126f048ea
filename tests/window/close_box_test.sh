#!/usr/bin/env bash
# The close box ends the program at once with status 0 in the middle of a
# game: during the flight, during a blast and during the goal.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
"$(dirname "$game")/hekiraplane-replay" --shot "0:$work/title.png" ||
  fail "the replay tool could not paint the title screen"

# wait_for CONDITION WHAT TRIES: takes pictures until one satisfies CONDITION.
wait_for() {
  local i
  for ((i = 0; i < $3; i++)); do
    screenshot "$id" "$work/shown.png"
    "$1" "$work/shown.png" && return
  done
  fail "no picture showed $2"
}
in_flight() { ! in_blast "$1" && ! same_picture "$1" "$work/title.png"; }

# start_game BINARY...: the game from the title into the stage.
start_game() {
  game_on_title "$@"
  space_to_stage
}

# close_in WHAT: the close box now, then the end of the program.
close_in() {
  close_window "$id"
  game_wait
  expect_eq "$game_status" 0 "exit status after the close box during $1"
  expect_eq "$(cat "$work/stdout")" "" "the game's stdout after the close box during $1"
}

start_game "$game"
wait_for in_flight "the flight" 100
close_in "the flight"

# Left alone, the plane sinks until the rider crosses the floor.
start_game "$game"
wait_for in_blast "a blast" 200
close_in "a blast"

# The goal comes after 2500 ticks, 2.5 minutes of play, whatever happens on
# the way: misses do not stop the scroll. The game's clocks run ten times as
# fast here (libfaketime, its sleeps and waits too), so it comes in 15 s; the
# game itself is not changed.
faketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketimeMT\.so\.1$' || true)
[[ -n $faketime ]] || fail "libfaketime is missing (scripts/install-deps installs it)"
start_game env LD_PRELOAD="$faketime" FAKETIME="+0 x10" "$game"
wait_for goal_shown "the goal message" 1000
close_in "the goal"

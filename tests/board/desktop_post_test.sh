#!/usr/bin/env bash
# desktop_post_test.sh GAME BOARD: a game played in the desktop's window with
# real keys and kept with --record, then posted to a board: the board takes
# the record as the game wrote it, and its games are the replay tool's.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"

game=$1 board=$2
replay="$(dirname "$game")/hekiraplane-replay"
record=$work/game.keys
"$replay" --shot "0:$work/title.png" || fail "the replay tool could not paint the title screen"

game_on_title "$game" --record "$record"
space_to_stage
# Some flight, the up arrow held a while, then Esc back to the title and
# Esc again to end the game.
xdotool keydown Up
tick_passed "$record" "$(($(last_tick "$record") + 20))"
xdotool keyup Up
tick_passed "$record" "$(($(last_tick "$record") + 20))"
xdotool keydown Escape
esc=$(wait_for_line "$record" '^[0-9]+ down esc$')
tick_passed "$record" "${esc%% *}"
xdotool keyup Escape
wait_until_shown "$id" "$work/title.png"
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "the game's exit status"

python3 "$(dirname "$0")/post_record.py" "$board" "$replay" "$record" || fail "posting the desktop's record"

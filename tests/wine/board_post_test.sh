#!/usr/bin/env bash
# A game played in the Windows program under Wine with real keys and kept
# with --record, then posted to a board: the board takes the record as the
# Windows program wrote it, and its games are the Linux replay tool's.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"
: "${HEKIRA_BOARD:?the board server (built by make build with scripts/install-deps board)}"

record=$work/windows.keys
wine "$replay_exe" --seed 1 --ticks 1 --shot "1:$work/title.png" ||
  fail "hekiraplane-replay.exe could not paint the title"

game_start "$wine_bin/wine64" "$game_exe" --record "$record"
id=$(game_window)
window_facts
activate "$id"
wait_until_client_shows "$work/title.png"
xdotool keydown space
wait_until_client_leaves "$work/title.png"
xdotool keyup space
# Some flight, the up arrow held a while, then Esc back to the title and Esc
# again to end the game.
xdotool keydown Up
tick_passed "$record" "$(($(last_tick "$record") + 20))"
xdotool keyup Up
tick_passed "$record" "$(($(last_tick "$record") + 20))"
xdotool keydown Escape
esc=$(wait_for_line "$record" '^[0-9]+ down esc$')
tick_passed "$record" "${esc%% *}"
xdotool keyup Escape
wait_until_client_shows "$work/title.png"
hold Escape
game_wait
expect_eq "$game_status" 0 "the Windows program's exit status"
ended_by_esc "$record" >/dev/null

python3 "$(dirname "$0")/../board/post_record.py" "$HEKIRA_BOARD" "$HEKIRA_REPLAY" "$record" ||
  fail "posting the Windows program's record"

#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP end the game with 128 + the signal's number. The
# record is kept, ends with a line saying that the game was interrupted and
# its end line, and plays again in the replay tool.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
replay="$(dirname "$game")/hekiraplane-replay"
for signal in INT TERM HUP; do
  record=$work/$signal.keys
  echo "an earlier record" >"$record"
  # A shell's background job starts with SIGINT ignored, and the game leaves
  # an ignored signal ignored (as nohup asks).
  game_start env --default-signal=INT,TERM,HUP "$game" --record "$record"
  id=$(game_window)
  focus_window "$id"
  xdotool keydown Up
  wait_for_line "$record" '^[0-9]+ down up$' >/dev/null
  xdotool keyup Up
  wait_for_line "$record" '^[0-9]+ up up$' >/dev/null
  kill "-$signal" "$game_pid"
  game_wait
  expect_eq "$game_status" $((128 + $(kill -l "$signal"))) "exit status after SIG$signal"
  expect_eq "$(cat "$work/stderr")" "" "the game's stderr after SIG$signal"
  last=$(tail -n 2 "$record" | paste -sd ' ')
  [[ $last =~ ^#\ interrupted\ by\ SIG$signal\ after\ tick\ ([0-9]+)\ ([0-9]+)\ end$ ]] &&
    ((BASH_REMATCH[1] == BASH_REMATCH[2])) ||
    fail "the record after SIG$signal does not end with '# interrupted by SIG$signal after tick T' and 'T end': $(cat "$record")"
  ticks=${BASH_REMATCH[1]}
  # No --ticks: the end line gives them. Keys that came after the last tick
  # did nothing, and are not replayed.
  "$replay" --keys "$record" --trace "$work/trace" 2>"$work/replay.err" ||
    fail "the replay tool could not play the record after SIG$signal: $(cat "$work/replay.err")"
  expect_eq "$(cat "$work/replay.err")" "" "the replay tool's stderr"
  [[ $(tail -n 1 "$work/trace") == "{\"tick\":$ticks,"* ]] ||
    fail "the replayed record does not reach tick $ticks: $(tail -n 1 "$work/trace")"
  expect_eq "$(beside_files)" "" "files left beside the record"
done

# Asked twice, the game ends at once, as if it caught nothing: the second
# signal kills it, and its record goes, the file as it was. (Both wait while
# the game is stopped, and come in order as it goes on.)
record=$work/twice.keys
echo "an earlier record" >"$record"
game_start env --default-signal=INT,TERM,HUP "$game" --record "$record"
game_window >/dev/null
kill -STOP "$game_pid"
kill -INT "$game_pid"
kill -TERM "$game_pid"
kill -CONT "$game_pid"
game_wait
expect_eq "$game_status" $((128 + $(kill -l TERM))) "exit status after SIGINT and SIGTERM at once"
expect_eq "$(cat "$record")" "an earlier record" "the record's file after two signals"
expect_eq "$(beside_files)" "" "files left beside the record after two signals"

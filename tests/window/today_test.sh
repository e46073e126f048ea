#!/usr/bin/env bash
# --today in the window: the game plays the course of the day HEKIRA_DATE
# names, tells it on stderr, and its record names that seed; the window shows
# the replay tool's pictures of the record, that course's.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
replay="$(dirname "$game")/hekiraplane-replay"
record=$work/today.keys
"$replay" --shot "0:$work/title.png" || fail "the replay tool could not paint the title screen"

# shift_taps: how many Shift taps (which the game ignores) the record holds.
shift_taps() { grep -cE '^[0-9]+ up 16$' "$(live_record "$record")" || true; }
tapped_after() {
  local i
  for ((i = 0; i < 2000; i++)); do
    if (($(shift_taps) > $1)); then
      grep -E '^[0-9]+ up 16$' "$(live_record "$record")" | tail -n 1 | cut -d ' ' -f 1
      return
    fi
    sleep 0.005
  done
  fail "the game wrote no Shift tap within 10 s"
}

HEKIRA_DATE=2027-01-04 game_on_title "$game" --today --record "$record"
space_to_stage
# A picture of the stage pinned to its tick, as record_test.sh takes them:
# Shift tapped (tick A), the game stopped, the picture, Shift again; when
# that is tick A too, the window showed the frame of tick A - 1.
shown_tick=
for ((try = 0; try < 40; try++)); do
  sleep "0.0$((RANDOM % 6))"
  taps=$(shift_taps)
  xdotool key shift
  a=$(tapped_after "$taps")
  kill -STOP "$game_pid"
  screenshot "$id" "$work/stage.png"
  taps=$(shift_taps)
  xdotool key shift
  kill -CONT "$game_pid"
  b=$(tapped_after "$taps")
  if [[ $a == "$b" ]]; then
    shown_tick=$((a - 1))
    break
  fi
done
[[ -n $shown_tick ]] || fail "a tick ran between two Shift taps in each of 40 tries"
# Esc, held until a tick has taken it, back to the title; Esc again ends.
xdotool keydown Escape
esc=$(wait_for_line "$record" '^[0-9]+ down esc$')
tick_passed "$record" "${esc%% *}"
xdotool keyup Escape
wait_until_shown "$id" "$work/title.png"
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status"
expect_eq "$(head -n 1 "$work/stderr")" "hekiraplane: today's course, 2027-01-04: seed 4057124516" "what the game tells"
expect_eq "$(head -n 1 "$record")" "# replay: --seed 4057124516" "the record's seed"

# The window flew that day's course: its picture is the replay tool's of the
# record's keys on seed 4057124516, and not on the next seed's.
"$replay" --seed 4057124516 --keys "$record" --ticks "$shown_tick" --shot "$shown_tick:$work/today.png" ||
  fail "the replay tool could not paint the record on today's seed"
"$replay" --seed 4057124517 --keys "$record" --ticks "$shown_tick" --shot "$shown_tick:$work/other.png" ||
  fail "the replay tool could not paint the record on another seed"
same_picture "$work/stage.png" "$work/today.png" || fail "the window at tick $shown_tick is not today's course's picture:" \
  "$(compare -metric AE "$work/stage.png" "$work/today.png" null: 2>&1) pixels differ"
same_picture "$work/stage.png" "$work/other.png" && fail "seed 4057124517's picture is the same: the check proves nothing"
echo "ok: today's course in the window"

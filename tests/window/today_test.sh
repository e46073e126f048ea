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

HEKIRA_DATE=2027-01-04 game_on_title "$game" --today --record "$record"
space_to_stage
# A picture of the stage pinned to its tick, as record_test.sh takes them.
pinned_screenshot "$id" "$record" "$work/stage.png"
shown_tick=$pinned_tick
[[ -n $shown_tick ]] || fail "a tick ran between two Shift taps in each of 40 tries"
# Esc back to the title; Esc again ends.
esc_to_title "$record" "$id" "$work/title.png"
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

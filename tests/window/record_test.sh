#!/usr/bin/env bash
# A game played with real keys and recorded with --record plays again in the
# replay tool, with no tick count, to the very pixels the window showed: the
# stage at three ticks the record pins down, and the title that Esc brought
# back; the Esc that then ended the game is written with the tick that ended
# it, the record's end line.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
replay="$(dirname "$game")/hekiraplane-replay"
record=$work/game.keys
"$replay" --shot "0:$work/title.png" || fail "the replay tool could not paint the title screen"

game_on_title "$game" --record "$record"
space_to_stage
# The stage as the window shows it, each picture the frame of a known tick.
ticks=()
for n in 1 2 3; do
  pinned_screenshot "$id" "$record" "$work/stage$n.png"
  [[ -n $pinned_tick ]] || fail "a tick ran between two Shift taps in each of 40 tries for picture $n"
  ticks+=("$pinned_tick")
done
# Esc back to the title.
esc_to_title "$record" "$id" "$work/title.png"
cp "$work/shown.png" "$work/back.png"
# Esc on the title ends the game in the next tick.
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status"

[[ $(head -n 1 "$record") =~ ^#\ replay:\ --seed\ [0-9]+$ ]] ||
  fail "the record's first line is not '# replay: --seed N': $(head -n 1 "$record")"
end=$(ended_by_esc "$record")

# The replay tool takes the seed from the record's first line and the ticks
# from its last. The tick before the end showed the title that the test saw.
last=$((end - 1))
shots=(--shot "$last:$work/replayed.png")
for n in 1 2 3; do
  shots+=(--shot "${ticks[n - 1]}:$work/tick$n.png")
done
"$replay" --keys "$record" --trace "$work/trace" "${shots[@]}" ||
  fail "the replay tool could not play the record"
tail -n 1 "$work/trace" | grep -q "^{\"tick\":$end,\"scene\":0,.*\"ended\":true" ||
  fail "the replayed game does not end on the title in tick $end: $(tail -n 1 "$work/trace")"
grep -q '"scene":1,' "$work/trace" || fail "the replayed game never reached the stage"
same_picture "$work/back.png" "$work/replayed.png" ||
  fail "the title at tick $last: $(compare -metric AE "$work/back.png" "$work/replayed.png" null: 2>&1) pixels differ"
for n in 1 2 3; do
  same_picture "$work/stage$n.png" "$work/tick$n.png" ||
    fail "stage picture $n, taken after tick ${ticks[n - 1]}, is not the replayed frame of that tick:" \
      "$(compare -metric AE "$work/stage$n.png" "$work/tick$n.png" null: 2>&1) pixels differ"
done
echo "stage pictures of ticks ${ticks[*]}, the end in tick $end, replayed to the same pixels"

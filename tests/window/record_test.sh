#!/usr/bin/env bash
# A game played with real keys and recorded with --record plays again in the
# replay tool to the very pixels the window showed: the stage, and the title
# that Esc brought back.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
replay="$(dirname "$game")/hekiraplane-replay"
record=$work/game.keys
"$replay" --shot "0:$work/title.png" || fail "the replay tool could not paint the title screen"

game_on_title "$game" --record "$record"
space_to_stage
# The stage as the window shows it, at three moments. One of them may catch
# the window between the stage's own repaint and the tick's frame.
for n in 1 2 3; do
  screenshot "$id" "$work/stage$n.png"
done
# Esc, held until a tick has taken it and let go before it would repeat: a
# repeat on the title would end the program.
xdotool keydown Escape
esc=$(wait_for_line "$record" '^[0-9]+ down esc$')
tick_passed "$record" "${esc%% *}"
xdotool keyup Escape
wait_until_shown "$id" "$work/title.png"
cp "$work/shown.png" "$work/back.png"
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"

# The record: the seed line, the keys, and the close last.
[[ $(head -n 1 "$record") =~ ^#\ replay:\ --seed\ [0-9]+$ ]] ||
  fail "the record's first line is not '# replay: --seed N': $(head -n 1 "$record")"
[[ $(tail -n 1 "$record") =~ ^([0-9]+)\ close$ ]] ||
  fail "the record does not end with the window's closing: $(tail -n 1 "$record")"
closed=${BASH_REMATCH[1]}
space=$(grep -E -m 1 '^[0-9]+ down space$' "$record") || fail "no space bar in the record"
space=${space%% *}

# The replay tool takes the seed from the record's first line. The last tick
# before the close showed the title that the test saw.
last=$((closed - 1))
shots=(--shot "$last:$work/replayed.png")
for ((t = space; t <= last; t++)); do
  shots+=(--shot "$t:$work/tick$t.png")
done
"$replay" --keys "$record" --ticks "$last" --trace "$work/trace" "${shots[@]}" ||
  fail "the replay tool could not play the record"
same_picture "$work/back.png" "$work/replayed.png" ||
  fail "the title at tick $last: $(compare -metric AE "$work/back.png" "$work/replayed.png" null: 2>&1) pixels differ"
grep -q '"scene":1,' "$work/trace" || fail "the replayed game never reached the stage"
tail -n 1 "$work/trace" | grep -q '"scene":0,.*"ended":false' ||
  fail "the replayed game is not on the title at tick $last: $(tail -n 1 "$work/trace")"

# Each stage picture is one tick's frame of the replayed game; with another
# course or other ticks for the keys, none would be.
pixels() { convert "$1" -depth 8 rgb:- | md5sum | cut -d ' ' -f 1; }
declare -A frames
for ((t = space; t <= last; t++)); do
  frames[$(pixels "$work/tick$t.png")]=$t
done
matched=0
for n in 1 2 3; do
  tick=${frames[$(pixels "$work/stage$n.png")]:-}
  if [[ -n $tick ]]; then
    matched=$((matched + 1))
    echo "stage picture $n is the frame of tick $tick"
  fi
done
((matched >= 1)) || fail "none of the three stage pictures is a frame of the replayed ticks $space to $last"

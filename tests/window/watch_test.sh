#!/usr/bin/env bash
# --watch plays a record back in the window: as a link, to its last frame,
# the replay tool's picture of that tick, where it stays until Esc; Space
# pauses it, Right steps it one tick at a time and Left one tick back. A record that cannot be
# read is told on the terminal before any window opens.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
replay="$(dirname "$game")/hekiraplane-replay"
record=$work/run.keys
# A flight, a climb, and the window closed before tick 100.
printf '# replay: --seed 7\n1 down space\n3 up space\n5 down up\n9 down up\n20 up up\n100 close\n' >"$record"
last=99
shots=()
for ((t = 0; t <= last; t++)); do
  shots+=(--shot "$t:$work/tick$t.png")
done
"$replay" --keys "$record" --ticks 100 "${shots[@]}" || fail "the replay tool could not paint the run"

# The link of the record plays to the frame of its last tick and stays there.
link=$("$replay" --link "$record") || fail "the replay tool made no link"
game_start "$game" --watch "$link"
id=$(game_window)
focus_window "$id"
xdotool key plus plus plus  # at 8 times the speed
wait_until_shown "$id" "$work/tick$last.png"
sleep 0.3
screenshot "$id" "$work/still.png"
same_picture "$work/still.png" "$work/tick$last.png" || fail "the last frame did not stay"
xdotool key Escape
game_wait
expect_eq "$game_status" 0 "exit status after Esc"

# Paused at once, then one tick at a time: each step shows the next tick's frame.
game_start "$game" --watch "$record"
id=$(game_window)
focus_window "$id"
xdotool key space
sleep 0.3
# The tick it paused at is the one whose frame the window shows.
frame_of() {
  local t
  screenshot "$id" "$work/paused.png"
  for ((t = 0; t <= last; t++)); do
    if same_picture "$work/paused.png" "$work/tick$t.png"; then
      echo "$t"
      return
    fi
  done
  echo none
}
paused=$(frame_of)
[[ $paused != none ]] || fail "the paused window shows no tick of the run"
((paused + 3 <= last)) || fail "paused at tick $paused, too late to step three ticks"
sleep 0.3
expect_eq "$(frame_of)" "$paused" "the frame while paused"
for step in 1 2 3; do
  xdotool key Right
  wait_until_shown "$id" "$work/tick$((paused + step)).png"
done
# And back, one tick at a time.
for step in 2 1; do
  xdotool key Left
  wait_until_shown "$id" "$work/tick$((paused + step)).png"
done
# Going on again, at 8 times the speed, to the end.
xdotool key space plus plus plus
wait_until_shown "$id" "$work/tick$last.png"
close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status after the close box"

# A bad record, and --record beside --watch: exit 2, no window, the reason.
printf '# replay: --seed 7\n1 down space\n2 jump up\n' >"$work/bad.keys"
status=0
"$game" --watch "$work/bad.keys" 2>"$work/stderr" || status=$?
expect_eq "$status" 2 "exit status of a bad record"
grep -q "^hekiraplane: --watch $work/bad.keys line 3: expected" "$work/stderr" ||
  fail "the bad record's message: $(cat "$work/stderr")"
status=0
"$game" --watch "http://127.0.0.1:8080/#run=garbage" 2>"$work/stderr" || status=$?
expect_eq "$status" 2 "exit status of a link that holds no run"
grep -q "the run link: what follows '#run=' is not a run" "$work/stderr" || fail "the link's message: $(cat "$work/stderr")"
status=0
"$game" --watch "$record" --record "$work/new.keys" 2>"$work/stderr" || status=$?
expect_eq "$status" 2 "exit status of --watch with --record"
grep -q "^hekiraplane: --watch plays a record back and makes none" "$work/stderr" ||
  fail "--watch with --record: $(cat "$work/stderr")"
[[ ! -e $work/new.keys ]] || fail "--watch with --record made a record"
echo "ok: watched to the last frame, paused, stepped, bad records refused"

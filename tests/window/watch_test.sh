#!/usr/bin/env bash
# --watch plays a record back in the window: as a link, to its last frame,
# the replay tool's picture of that tick, where it stays until Esc; Space
# pauses it (held, once), Right steps it one tick at a time and Left one tick back; the
# title bar says where the playback is. A record that cannot be read is told on the
# terminal before any window opens.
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
"$replay" --keys "$record" --ticks 100 --trace "$work/trace" || fail "the replay tool could not trace the run"
# The distance and the score the labels show at the run's last tick.
end_line=$(sed -n "$((last + 1))p" "$work/trace")
distance=$(sed 's/.*"position":"\([^"]*\)".*/\1/' <<<"$end_line")
score=$(sed 's/.*"score":"\([^"]*\)".*/\1/' <<<"$end_line")
caption() { xdotool getwindowname "$id"; }
# wait_for_caption PATTERN: the title bar matches PATTERN within 10 s.
wait_for_caption() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(caption) =~ $1 ]] && return
    sleep 0.1
  done
  fail "the title bar says '$(caption)', not /$1/"
}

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
expect_eq "$(caption)" "HekiraPlane 1.0 - the end at tick $last of $last: distance $distance, score $score" \
  "the title bar at the end"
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
expect_eq "$(caption)" "HekiraPlane 1.0 - tick $paused of $last, paused at 1x" "the title bar while paused"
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
# Space held down repeats (every 50 ms here, after 300 ms): it pauses or goes on once.
[[ ${XVFB_ARGS:-} == *-ardelay* ]] ||
  fail "run this with a known auto-repeat: XVFB_ARGS='-ardelay 300 -arinterval 50' with-xvfb ..."
hold_space() {  # PATTERN: the title bar all the while Space repeats
  local i
  xdotool keydown space
  sleep 0.4
  for ((i = 0; i < 8; i++)); do
    [[ $(caption) =~ $1 ]] || { xdotool keyup space; fail "with Space held, the title bar says '$(caption)'"; }
    sleep 0.06
  done
  xdotool keyup space
}
xdotool key plus
hold_space "^HekiraPlane 1\.0 - tick [0-9]+ of $last, playing at 2x$"
hold_space "^HekiraPlane 1\.0 - tick [0-9]+ of $last, paused at 2x$"
held=$(caption)
sleep 0.3
expect_eq "$(caption)" "$held" "the title bar a while after Space was held to pause"
# Home goes back to the tick before the first key, End to the end.
xdotool key Home
wait_until_shown "$id" "$work/tick0.png"
expect_eq "$(caption)" "HekiraPlane 1.0 - tick 0 of $last, paused at 2x" "the title bar after Home"
xdotool key End
wait_until_shown "$id" "$work/tick$last.png"
wait_for_caption "^HekiraPlane 1\.0 - the end at tick $last of $last: distance $distance, score $score$"
# Going on again from the start, at 8 times the speed, to the end.
xdotool key Left Left Left space plus plus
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

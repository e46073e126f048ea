#!/usr/bin/env bash
# hekiraplane.exe --watch under Wine plays a record that the Linux game wrote
# to its last frame, the Linux replay tool's picture of that tick, and stays
# there until Esc, its title bar saying where the playback is; the Linux game watches a record of the Windows program; a
# bad record is told with its line before any window opens.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

# A short game of the Linux game, recorded, the window closed in the stage.
record=$work/linux.keys
"$HEKIRA_REPLAY" --seed 1 --ticks 1 --shot "1:$work/title.png" 2>/dev/null ||
  fail "the replay tool could not paint the title"
game_on_title "$HEKIRA_GAME" --record "$record"
space_to_stage
xdotool keydown Up
sleep 0.5
xdotool keyup Up
close_window "$id"
game_wait
expect_eq "$game_status" 0 "the Linux game's exit status"
closed_last "$record" || fail "the Linux record does not end with its close: $(tail -n 2 "$record")"
last=$(tail -n 1 "$record")
last=${last%% *}
"$HEKIRA_REPLAY" --keys "$record" --shot "$last:$work/last.png" ||
  fail "the replay tool could not paint the record's last tick"

# GDI draws the labels' text its own way: the stage's two label boxes
# (distance and score) are left out of the comparison.
mask_labels() {
  convert "$1" -fill black -draw "rectangle 8,8 168,40" -draw "rectangle 544,8 632,40" "$2"
}
mask_labels "$work/last.png" "$work/last-canvas.png"
shows_last() {
  client_shot "$work/shown.png"
  mask_labels "$work/shown.png" "$work/shown-canvas.png"
  same_picture "$work/shown-canvas.png" "$work/last-canvas.png"
}
game_start "$wine_bin/wine64" "$game_exe" --watch "$record"
id=$(game_window)
window_facts
activate "$id"
for ((i = 0; i < 100; i++)); do
  shows_last && break
  sleep 0.1
done
shows_last || fail "the window does not show the record's last frame, tick $last:" \
  "$(compare -metric AE "$work/shown-canvas.png" "$work/last-canvas.png" null: 2>&1) pixels differ"
sleep 0.3
shows_last || fail "the last frame did not stay"
# The title bar says where the playback is: at the end, with the distance
# and the score of the replay tool's last tick; paused; at 2x.
end_line=$("$HEKIRA_REPLAY" --keys "$record" --trace - | tail -n 1)
distance=$(sed 's/.*"position":"\([^"]*\)".*/\1/' <<<"$end_line")
score=$(sed 's/.*"score":"\([^"]*\)".*/\1/' <<<"$end_line")
ticks=$(sed 's/^{"tick":\([0-9]*\).*/\1/' <<<"$end_line")
wait_for_caption() {  # PATTERN
  local i
  for ((i = 0; i < 100; i++)); do
    window_facts
    [[ ${facts[caption]} =~ $1 ]] && return
    sleep 0.1
  done
  fail "the title bar says '${facts[caption]}', not /$1/"
}
wait_for_caption "^HekiraPlane 1\.0 - the end at tick $ticks of $ticks: distance $distance, score $score\$"
# One tick back (Home and End are the Linux test's), twice the speed, and on
# to the end again.
hold Left
wait_for_caption "^HekiraPlane 1\.0 - tick $((ticks - 1)) of $ticks, paused at 1x\$"
hold plus
wait_for_caption "^HekiraPlane 1\.0 - tick $((ticks - 1)) of $ticks, paused at 2x\$"
hold space
wait_for_caption "^HekiraPlane 1\.0 - the end at tick $ticks of $ticks: distance $distance, score $score\$"
xdotool key Escape
game_wait
expect_eq "$game_status" 0 "exit status after Esc"

# And the other way: a record of the Windows program, watched in the Linux
# game's window to the replay tool's picture of its last tick.
game_start "$wine_bin/wine64" "$game_exe" --record "$work/windows.keys"
id=$(game_window)
window_facts
activate "$id"
xdotool keydown space
sleep 0.3
xdotool keyup space
hold Up
read -r x y <<<"${facts[closebox]}"
xdotool mousemove "$x" "$y" click 1
game_wait
expect_eq "$game_status" 0 "the Windows program's exit status"
closed_last "$work/windows.keys" ||
  fail "the Windows record does not end with its close: $(tail -n 2 "$work/windows.keys")"
grep -q ' down up$' "$work/windows.keys" || fail "the Windows record holds no Up: $(cat "$work/windows.keys")"
last=$(tail -n 1 "$work/windows.keys")
last=${last%% *}
"$HEKIRA_REPLAY" --keys "$work/windows.keys" --shot "$last:$work/windows-last.png" ||
  fail "the replay tool could not paint the Windows record's last tick"
game_start "$HEKIRA_GAME" --watch "$work/windows.keys"
id=$(game_window)
focus_window "$id"
xdotool key plus plus plus
wait_until_shown "$id" "$work/windows-last.png"
xdotool key Escape
game_wait
expect_eq "$game_status" 0 "the Linux game's exit status after watching"

printf '# replay: --seed 7\n1 down space\n2 jump up\n' >"$work/bad.keys"
status=0
wine "$game_exe" --watch "$work/bad.keys" 2>"$work/stderr" || status=$?
expect_eq "$status" 2 "exit status of a bad record"
grep -q "^hekiraplane: --watch .*bad.keys line 3: expected" "$work/stderr" ||
  fail "the bad record's message: $(cat "$work/stderr")"
echo "ok: each program watched the other's record to its last frame; a bad one refused"

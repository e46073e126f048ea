#!/usr/bin/env bash
# --scale N opens the window at N times 640 x 480, its size pinned there, the
# picture scaled with nearest-neighbour pixels; F11 and Alt+Enter switch full
# screen on and off, the picture scaled the same way and centred on black,
# while the flight goes on and the game gets those keys too. Full screen is
# switched on a bare X server and again under a window manager. (CMake gives
# the test a 1920 x 1080 screen.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
record=$work/game.keys
"$(dirname "$game")/hekiraplane-replay" --seed 1 --shot "0:$work/title.png" ||
  fail "the replay tool could not paint the title screen"

# Scales the game refuses before it opens anything.
while IFS='|' read -r bad why; do
  status=0
  timeout 20 "$game" --scale "$bad" >"$work/out" 2>"$work/err" || status=$?
  expect_eq "$status/$(head -n 1 "$work/err")" "2/hekiraplane: $why" "--scale '$bad'"
done <<'CASES'
0|--scale 0: expected a whole number from 1 to 16
17|--scale 17: too large (at most 16)
-1|--scale -1: expected a whole number from 1 to 16
2.5|--scale 2.5: expected a whole number from 1 to 16
x|--scale x: expected a whole number from 1 to 16
|--scale: an empty value
CASES

game_start "$game" --scale 2 --record "$record"
id=$(game_window)
focus_window "$id"
expect_eq "$(geometry "$id")" 1280x960+320+60 "the window at --scale 2"
hints=$(xprop -id "$id" WM_NORMAL_HINTS)
grep -q 'minimum size: 1280 by 960' <<<"$hints" || fail "minimum size not 1280x960: $hints"
grep -q 'maximum size: 1280 by 960' <<<"$hints" || fail "maximum size not 1280x960: $hints"
placed "$work/title.png" 2 0 0 1280 960 "$work/expected.png"
wait_until_shown "$id" "$work/expected.png"
cp "$work/expected.png" "$work/title.png"  # what space_to_stage waits to see go
space_to_stage

# switch KEYS CODE: full screen on and off with KEYS, which reach the game as
# the virtual-key code CODE (and change nothing in it).
switch() {
  local before
  before=$(grep -c -E "^[0-9]+ down $2\$" "$(live_record "$record")" || true)
  xdotool key "$1"
  wait_for_line "$record" "^[0-9]+ down $2\$" >/dev/null
  for ((i = 0; i < 100; i++)); do
    (($(grep -c -E "^[0-9]+ down $2\$" "$(live_record "$record")") > before)) && return
    sleep 0.05
  done
  fail "$1 did not reach the game"
}

# in_full_screen: the window covers the screen, the picture scaled by 2 in
# its middle; the flight goes on.
in_full_screen() {
  for ((i = 0; i < 100; i++)); do
    [[ $(geometry "$id") == 1920x1080+0+0 ]] && break
    sleep 0.1
  done
  expect_eq "$(geometry "$id")" 1920x1080+0+0 "the window in full screen ($1)"
  wait_until_lit "$id" 1280x960+320+60
  blocky "$work/shown.png" 1280x960+320+60 2 || fail "full screen ($1) is not scaled by nearest neighbour"
  flight_goes_on "$record"
}

# windowed WHAT: back at 1280 x 960, the picture filling it; the flight goes on.
windowed() {
  for ((i = 0; i < 100; i++)); do
    [[ $(geometry "$id") == 1280x960+* ]] && break
    sleep 0.1
  done
  [[ $(geometry "$id") == 1280x960+* ]] || fail "the window after full screen ($1): $(geometry "$id")"
  wait_until_lit "$id" 1280x960+0+0
  flight_goes_on "$record"
}

switch F11 122
in_full_screen "bare X server, F11"
switch alt+Return 13
windowed "bare X server, Alt+Enter"
expect_eq "$(geometry "$id")" 1280x960+320+60 "the window back from full screen"
hints=$(xprop -id "$id" WM_NORMAL_HINTS)
grep -q 'maximum size: 1280 by 960' <<<"$hints" || fail "size not pinned again: $hints"

# The same under a window manager, which SDL asks for full screen.
openbox >/dev/null 2>&1 &
other_pid=$!
for ((i = 0; i < 100; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
focus_window "$id"
switch Return 13 # Enter alone does nothing to the window
windowed "window manager, Enter alone"
switch alt+KP_Enter 13
in_full_screen "window manager, Alt+Enter"
switch F11 122
windowed "window manager, F11"

close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status"
expect_eq "$(cat "$work/stderr")" "" "the game's stderr"

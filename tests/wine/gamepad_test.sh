#!/usr/bin/env bash
# A controller on Windows through XInput, under Wine: a copy of the game
# with a scripted XInput beside it (xinput_script.cpp, as xinput1_4.dll and
# as xinput9_1_0.dll) plays the controller session, and its record is the
# record of the same session on the keyboard, tick for tick from the first
# key on (the game reads controllers only once it has the focus, a tick
# the test does not choose). Where neither DLL loads, the game starts all
# the same and plays on the keyboard.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

dll=$HEKIRA_WINDOWS_BUILD/xinput-script/xinput1_4.dll
[[ -f $dll ]] || fail "no $dll: build it with make windows"
overrides=$WINEDLLOVERRIDES

# session NAME DLL-NAME OVERRIDES: the game, a copy with the scripted DLL
# named DLL-NAME beside it, plays $work/NAME.script until it ends; the
# record in $work/NAME.keys.
session() {
  local copy=$work/$1
  mkdir -p "$copy"
  cp "$game_exe" "$copy/"
  [[ -z $2 ]] || cp "$dll" "$copy/$2"
  HEKIRA_XINPUT_SCRIPT="Z:$work/$1.script" WINEDLLOVERRIDES="$overrides;$3" \
    game_start "$wine_bin/wine64" "$copy/hekiraplane.exe" --record "Z:$work/$1.keys"
  id=$(game_window)
  window_facts
  activate "$id"
  game_wait 30
  expect_eq "$game_status" 0 "the $1 session's exit status"
}

# relative RECORD: the record with its ticks moved so that its first key
# falls on tick 5, as in the scripts.
relative() {
  awk 'NR == 1 { print; next }
       shift == "" { shift = $1 - 5 }
       { $1 = $1 - shift; print }' "$1" | tr -d '\r'
}

# The scripted controller: read R of slot 0 is the R-th tick read. Plugged
# in, Up held on the d-pad, A starts the game and jumps, Up let go, then held
# on the stick, which is unplugged while it holds Up, plugged in again: B
# back to the title, B again ends the game. (wButtons: up 1, A 1000, B 2000;
# the stick's Y is positive up.)
cat >"$work/pad.script" <<'SCRIPT'
2 0 on 0 0
5 0 on 1 0
9 0 on 1001 0
11 0 on 1 0
21 0 on 1001 0
23 0 on 1 0
31 0 on 0 0
35 0 on 0 30000
41 0 off
45 0 on 0 0
49 0 on 2000 0
51 0 on 0 0
55 0 on 2000 0
SCRIPT
# What the keyboard's session records (tests/window/gamepad_test.sh plays
# it in the Linux window).
keyboard="5 down up
9 down space
11 up space
21 down space
23 up space
31 up up
35 down up
41 up up
49 down esc
51 up esc
55 down esc
55 end"

session pad xinput1_4.dll "xinput1_4=n"
expect_eq "$(relative "$work/pad.keys" | tail -n +2)" "$keyboard" "the controller session's record (xinput1_4.dll)"

# Where xinput1_4.dll is missing, xinput9_1_0.dll serves; two controllers
# holding Up let it go only when both have.
cat >"$work/fallback.script" <<'SCRIPT'
5 0 on 1 0
7 1 on 1 0
9 0 on 0 0
11 1 off
13 1 on 2000 0
SCRIPT
session fallback xinput9_1_0.dll "xinput1_4=d;xinput9_1_0=n"
expect_eq "$(relative "$work/fallback.keys" | tail -n +2)" "5 down up
7 down up
11 up up
13 down esc
13 end" "two controllers through xinput9_1_0.dll"

# Watching a record, the controller steers the playback: B ends it (the
# window would otherwise stay on the last frame).
cat >"$work/watch.script" <<'SCRIPT'
2 0 on 0 0
4 0 on 10 0
5 0 on 0 0
8 0 on 2000 0
SCRIPT
copy=$work/watch
mkdir -p "$copy"
cp "$game_exe" "$copy/"
cp "$dll" "$copy/xinput1_4.dll"
HEKIRA_XINPUT_SCRIPT="Z:$work/watch.script" WINEDLLOVERRIDES="$overrides;xinput1_4=n" \
  game_start "$wine_bin/wine64" "$copy/hekiraplane.exe" --watch "Z:$work/pad.keys"
id=$(game_window)
window_facts
activate "$id"
game_wait 30
expect_eq "$game_status" 0 "exit status after B while watching"

# Up held on a controller while the focus goes to another window: let go
# at once; the focus back presses it again.
echo "2 0 on 1 0" >"$work/focus.script"
copy=$work/focus
mkdir -p "$copy"
cp "$game_exe" "$copy/"
cp "$dll" "$copy/xinput1_4.dll"
HEKIRA_XINPUT_SCRIPT="Z:$work/focus.script" WINEDLLOVERRIDES="$overrides;xinput1_4=n" \
  game_start "$wine_bin/wine64" "$copy/hekiraplane.exe" --record "Z:$work/focus.keys"
id=$(game_window)
window_facts
activate "$id"
wait_for_line "$work/focus.keys" '^[0-9]+ down up$' >/dev/null
other_start
other=$(other_window)
focus_window "$other"
wait_for_line "$work/focus.keys" '^[0-9]+ up up$' >/dev/null
activate "$id"
for ((i = 0; i < 200; i++)); do
  (($(grep -c ' down up$' "$(live_record "$work/focus.keys")") >= 2)) && break
  sleep 0.05
done
xdotool key alt+F4
game_wait
expect_eq "$game_status" 0 "exit status after the focus came back"
expect_eq "$(grep -E ' (down|up) up$' "$work/focus.keys" | cut -d ' ' -f 2- | paste -sd ,)" \
  "down up,up up,down up,up up" "Up's events: held, the focus lost, back, the window closed"

# Neither DLL: the game starts, and the keyboard plays.
copy=$work/bare
mkdir -p "$copy"
cp "$game_exe" "$copy/"
WINEDLLOVERRIDES="$overrides;xinput1_4,xinput9_1_0=d" \
  game_start "$wine_bin/wine64" "$copy/hekiraplane.exe"
id=$(game_window)
window_facts
activate "$id"
hold Escape
game_wait
expect_eq "$game_status" 0 "exit status after Esc without XInput"

#!/usr/bin/env bash
# A controller in the real window, through SDL's game controllers: SDL's
# virtual controllers plugged in, pressed, pushed and unplugged tick by tick
# by the game's own loop (hekira_pad_driver), and the record compared with
# the very session played on the keyboard, ticks and all.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
driver="$(dirname "$game")/hekira_pad_driver"
[[ -x $driver ]] || fail "no $driver beside the game"

# play NAME: the session in $work/NAME.script, its record in $work/NAME.keys.
play() {
  "$driver" --seed 7 --ticks 60 --record "$work/$1.keys" --script "$work/$1.script" \
    >"$work/stdout" 2>"$work/stderr" || fail "the $1 session ended with status $?"
}
# same A B WHAT: the records of sessions A and B are the same.
same() {
  diff -u "$work/$2.keys" "$work/$1.keys" >"$work/diff" ||
    fail "$3: the records differ:" "$(cat "$work/diff")"
}

# Plugged in, Up held on the d-pad, A starts the game and jumps, Up let go,
# then held on the stick, which is unplugged while it holds Up (Up goes up),
# plugged in again: B back to the title, B again ends the game.
cat >"$work/pad.script" <<'SCRIPT'
2 attach
4 press 0 up
8 press 0 a
10 release 0 a
20 press 0 a
22 release 0 a
30 release 0 up
34 stick 0 -30000
40 detach 0
44 attach
48 press 1 b
50 release 1 b
54 press 1 b
SCRIPT
cat >"$work/keyboard.script" <<'SCRIPT'
4 key down up
8 key down space
10 key up space
20 key down space
22 key up space
30 key up up
34 key down up
40 key up up
48 key down esc
50 key up esc
54 key down esc
SCRIPT
play pad
play keyboard
same pad keyboard "a controller session and the same on the keyboard"
expect_eq "$(tail -n 1 "$work/pad.keys")" "55 end" "the record's end (B on the title ends the game)"

# Two controllers and the keyboard holding Up and Space: each press is a
# press, and the key goes up only when the last of them lets go. The stick
# pushed less than half way holds nothing.
cat >"$work/devices.script" <<'SCRIPT'
2 attach
3 attach
4 press 0 up
6 press 1 up
8 release 0 up
10 key down up
12 release 1 up
14 key up up
16 key down space
18 press 1 a
20 key up space
22 press 0 a
24 release 1 a
26 detach 0
30 stick 1 -16000
32 stick 1 16000
34 key down esc
36 press 1 up
36 press 1 a
38 blur
40 focus
42 release 1 a
44 press 1 a
SCRIPT
# (The focus lost lets go of what the controller holds; the focus back
# presses what it still holds, as the keyboard's keys are.)
cat >"$work/merged.script" <<'SCRIPT'
4 key down up
6 key down up
10 key down up
14 key up up
16 key down space
18 key down space
22 key down space
26 key up space
34 key down esc
36 key down space
36 key down up
38 key up space
38 key up up
40 key down space
40 key down up
42 key up space
44 key down space
SCRIPT
play devices
play merged
same devices merged "two controllers and the keyboard at once"

# A joystick SDL has no mapping for: the game names it and its GUID on
# stderr, and reads nothing from it; given a mapping for that GUID in
# SDL_GAMECONTROLLERCONFIG or a file in SDL_GAMECONTROLLERCONFIG_FILE, it
# plays as any controller.
cat >"$work/joystick.script" <<'SCRIPT'
2 attach-joystick
4 press 0 b2
6 press 0 b0
8 release 0 b0
10 release 0 b2
SCRIPT
cat >"$work/joystick-keys.script" <<'SCRIPT'
4 key down up
6 key down space
8 key up space
10 key up up
SCRIPT
"$driver" --seed 7 --ticks 14 --record "$work/unmapped.keys" --script "$work/joystick.script" \
  >"$work/stdout" 2>"$work/stderr" || fail "the unmapped joystick's session ended with status $?"
note=$(grep -E 'controller "scripted joystick" \(GUID [0-9a-f]{32}\) has no mapping' "$work/stderr") ||
  fail "no note of the unmapped joystick on stderr"
guid=$(grep -oE '[0-9a-f]{32}' <<<"$note")
expect_eq "$(tail -n +2 "$work/unmapped.keys")" "14 end" "the record of an unmapped joystick's presses"
play joystick-keys
mapping="$guid,scripted joystick,a:b0,b:b1,dpup:b2,lefty:a1,platform:Linux,"
SDL_GAMECONTROLLERCONFIG=$mapping play joystick
same joystick joystick-keys "a joystick mapped by SDL_GAMECONTROLLERCONFIG"
echo "$mapping" >"$work/mappings.txt"
SDL_GAMECONTROLLERCONFIG_FILE=$work/mappings.txt play joystick
same joystick joystick-keys "a joystick mapped by SDL_GAMECONTROLLERCONFIG_FILE"

# Watching a record on a controller: the shoulders set the speed, A
# pauses, the d-pad's right steps on and its left back, B ends. Steps here
# are 250 ms apart: a paused playback runs no ticks.
cat >"$work/watch.script" <<'SCRIPT'
1 attach
2 press 0 rb
3 release 0 rb
4 press 0 lb
5 release 0 lb
6 press 0 lb
7 release 0 lb
8 press 0 a
9 release 0 a
10 look
11 press 0 right
12 release 0 right
13 press 0 right
14 release 0 right
15 press 0 left
16 release 0 left
17 look
18 press 0 b
SCRIPT
"$driver" --watch "$work/pad.keys" --script "$work/watch.script" >"$work/watched" 2>"$work/stderr" ||
  fail "watching ended with status $?"
mapfile -t said <"$work/watched"
[[ ${said[0]:-} =~ ^at\ ([0-9]+)$ ]] || fail "no tick told after the pause: ${said[*]}"
paused=${BASH_REMATCH[1]}
expect_eq "${said[1]:-}" "at $((paused + 1))" "after two steps on and one back"
expect_eq "${said[2]:-}" "ended by the viewer, paused, at 1/2 times the speed" "the playback at the end"

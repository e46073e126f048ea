# shellcheck shell=bash
# Helpers for the real-window tests, which run under with-xvfb with the game
# binary as their first argument. Source it, then start the game with
# game_start. Every wait has a generous limit, so that a broken game fails
# the test instead of hanging it; none of them measures time.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/hekira-window.XXXXXX")
game_pid=
other_pid=

_cleanup() {
  local pid i
  for pid in "$game_pid" "$other_pid"; do
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      # A game that ignores the request would hold the test up for ever.
      for ((i = 0; i < 40; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
      done
      kill -KILL "$pid" 2>/dev/null || true  # gone already, as it should be
      wait "$pid" 2>/dev/null || true  # a killed client ends non-zero
    fi
  done
  rm -rf "$work"
}
trap _cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -s $work/stderr ]]; then
    echo "the game's stderr:" >&2
    cat "$work/stderr" >&2
  fi
  exit 1
}

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [[ $1 == "$2" ]] || fail "$3: got '$1', expected '$2'"
}

# game_start BINARY ARGS...: starts the game in the background; its output
# goes to $work/stdout and $work/stderr.
game_start() {
  "$@" >"$work/stdout" 2>"$work/stderr" &
  game_pid=$!
}

# game_window: waits until the game's window is shown and prints its id
# (watching, its title goes on with the playback's state).
game_window() {
  local id i
  for ((i = 0; i < 400; i++)); do
    id=$(xdotool search --onlyvisible --name '^HekiraPlane 1\.0( - .*)?$' 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended without showing its window"
    sleep 0.05
  done
  fail "the game's window did not appear within 20 s"
}

# game_wait [SECONDS]: waits for the game to end and sets game_status to its
# exit status; a game still running after SECONDS (10 unless given) is killed
# and fails. (Not in $(...): only this shell can collect the game's status.)
# shellcheck disable=SC2120  # the limit is optional
game_wait() {
  local limit=${1:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end within $limit s"
  # shellcheck disable=SC2034  # read by the tests
  {
    game_status=0
    wait "$game_pid" || game_status=$?
  }
  game_pid=
}

# game_on_title BINARY ARGS...: starts the game and waits until its window
# shows $work/title.png (the replay tool's picture of the title); sets id.
game_on_title() {
  game_start "$@"
  id=$(game_window)
  focus_window "$id"
  wait_until_shown "$id" "$work/title.png"
}

# space_to_stage: Space on the title, held until the title has gone.
space_to_stage() {
  xdotool keydown space
  wait_until_gone "$id" "$work/title.png"
  xdotool keyup space
}

# close_window ID: what the close box does, a WM_DELETE_WINDOW message.
close_window() {
  "$here/close-window" "$1" || fail "could not ask window $1 to close"
}

# focus_window ID: gives the window the keyboard, so that xdotool's key,
# keydown and keyup (without --window) reach it as real key events.
focus_window() {
  local i
  # A window just found may not be viewable yet on a busy server (BadMatch).
  for ((i = 0; i < 20; i++)); do
    xdotool windowfocus --sync "$1" 2>/dev/null && return
    sleep 0.1
  done
  fail "could not focus window $1"
}

# screenshot ID FILE: the window's client area as a PNG. (import can wait
# for ever on a window that goes away under it.)
screenshot() {
  timeout 20 import -window "$1" "png:$2" && return
  if [[ -n $game_pid ]] && ! kill -0 "$game_pid" 2>/dev/null; then
    fail "the game ended while its window was still expected"
  fi
  fail "could not take a picture of window $1"
}

# pixel ID X Y: one pixel of the window's client area, as #RRGGBB.
pixel() {
  import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p'
}

# same_picture A.png B.png: true when the two pictures have the same pixels.
same_picture() {
  [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]
}

# wait_until_shown ID PICTURE: takes pictures of the window until one equals
# PICTURE (the last one is left in $work/shown.png); fails after 10 s.
wait_until_shown() {
  local i
  for ((i = 0; i < 100; i++)); do
    screenshot "$1" "$work/shown.png"
    same_picture "$work/shown.png" "$2" && return
    sleep 0.1
  done
  fail "the window ($(geometry "$1")) does not show $(basename "$2"):" \
    "$(compare -metric AE "$work/shown.png" "$2" null: 2>&1) pixels differ"
}

# wait_until_gone ID PICTURE: takes pictures of the window until one differs
# from PICTURE; fails after 10 s.
wait_until_gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    screenshot "$1" "$work/shown.png"
    same_picture "$work/shown.png" "$2" || return 0
    sleep 0.1
  done
  fail "the window still shows $(basename "$2")"
}

# other_start: starts a second client, a clock, somewhere for the focus to go
# that is not the game.
other_start() {
  xclock >/dev/null 2>&1 &
  other_pid=$!
}

# other_window: waits until the clock's window is shown and prints its id.
other_window() {
  local id i
  for ((i = 0; i < 200; i++)); do
    id=$(xdotool search --onlyvisible --class XClock 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return
    fi
    sleep 0.05
  done
  fail "the clock's window did not appear within 10 s"
}

# live_record FILE: the file that the game's --record FILE is written to while
# the game runs (beside FILE, moved onto it when the game ends); FILE itself
# once the game has ended.
live_record() {
  local beside
  for beside in "$(dirname "$1")/.$(basename "$1")".??????; do
    [[ -f $beside ]] && { echo "$beside"; return; }
  done
  echo "$1"
}

# beside_files: the files in $work that records are written to while games
# run; none once every game has ended.
beside_files() {
  local file
  for file in "$work"/.*.??????; do
    [[ -e $file ]] && basename "$file"
  done
  return 0
}

# wait_for_line FILE PATTERN: waits until a line of the record FILE matches the
# extended regular expression PATTERN and prints the first such line; fails
# after 10 s. The game's --record writes each line as it happens.
wait_for_line() {
  local line i
  for ((i = 0; i < 200; i++)); do
    line=$(grep -E -m 1 -- "$2" "$(live_record "$1")" 2>/dev/null || true)
    if [[ -n $line ]]; then
      echo "$line"
      return
    fi
    sleep 0.05
  done
  fail "no line matching '$2' in $(basename "$1"):" "$(cat "$(live_record "$1")" 2>/dev/null)"
}

# closed_last RECORD: whether the record ends as a closed window's does: the
# close, before a tick that never ran, then the ticks run ("T close", "T-1 end").
closed_last() {
  [[ $(tail -n 2 "$1" | paste -sd ' ') =~ ^([0-9]+)\ close\ ([0-9]+)\ end$ ]] &&
    ((BASH_REMATCH[1] == BASH_REMATCH[2] + 1))
}

# ended_by_esc RECORD: the record of a game that Esc on the title ended has
# that Esc as its last key-down, written with the tick before which it came, which is the
# tick that ended the game and so the record's end line; prints that tick.
ended_by_esc() {
  local end esc
  end=$(tail -n 1 "$1")
  [[ $end =~ ^([0-9]+)\ end$ ]] || fail "the record does not end with a line 'T end': '$end'"
  end=${BASH_REMATCH[1]}
  # (A host may let keys go as its window closes, after the last tick.)
  esc=$(grep -E '^[0-9]+ down ' "$1" | tail -n 1)
  [[ $esc == "$end down esc" ]] ||
    fail "the game ended in tick $end ('$end end'), so the Esc that ended it came before tick $end" \
      "and must be written '$end down esc'; the record's last key-down is '$esc'"
  echo "$end"
}

# last_tick RECORD: the tick of the record's last event (0 when it has none).
last_tick() {
  awk '$1 ~ /^[0-9]+$/ { tick = $1 } END { print tick + 0 }' "$(live_record "$1")"
}

# tick_passed RECORD TICK: taps Shift, which the game ignores, until the record
# holds an event of a later tick than TICK: the game has then run tick TICK.
tick_passed() {
  local i
  for ((i = 0; i < 200; i++)); do
    xdotool key shift
    (( $(last_tick "$1") > $2 )) && return
    sleep 0.05
  done
  fail "the game ran no tick after tick $2 within 10 s"
}

# shift_taps RECORD: how many Shift taps (which the game ignores) the record
# holds so far.
shift_taps() { grep -cE '^[0-9]+ up 16$' "$(live_record "$1")" || true; }

# tapped_after RECORD N: waits until the record holds more than N Shift taps
# and prints the tick of the last. It looks often: the test stops the game as
# soon as a tap is written, before the next tick if it can.
tapped_after() {
  local i
  for ((i = 0; i < 2000; i++)); do
    if (($(shift_taps "$1") > $2)); then
      grep -E '^[0-9]+ up 16$' "$(live_record "$1")" | tail -n 1 | cut -d ' ' -f 1
      return
    fi
    sleep 0.005
  done
  fail "the game wrote no Shift tap within 10 s"
}

# pinned_screenshot ID RECORD PICTURE: a picture of the stage that is the frame
# of a known tick, which it sets pinned_tick to (empty when each of 40 tries
# failed). Shift tapped and written as tick A, the game stopped, the picture
# taken, Shift tapped again; when the game, going on, writes that tap as tick
# A too, no tick ran between the taps and the window showed the frame of
# tick A - 1. (Not in $(...): the pauses need this shell's random numbers.)
# shellcheck disable=SC2034  # pinned_tick is read by the tests
pinned_screenshot() {
  local try taps a b
  pinned_tick=
  for ((try = 0; try < 40; try++)); do
    # A try takes about as long every time: a pause of its own keeps the
    # tries from falling into step with the ticks.
    sleep "0.0$((RANDOM % 6))"
    taps=$(shift_taps "$2")
    xdotool key shift
    a=$(tapped_after "$2" "$taps")
    kill -STOP "$game_pid"
    screenshot "$1" "$3"
    taps=$(shift_taps "$2")
    xdotool key shift
    kill -CONT "$game_pid"
    b=$(tapped_after "$2" "$taps")
    if [[ $a == "$b" ]]; then
      pinned_tick=$((a - 1))
      return
    fi
  done
}

# esc_to_title RECORD ID TITLE: Esc, held until a tick has taken it and let go
# before it would repeat (a repeat on the title would end the program); waits
# until the window shows the picture TITLE.
esc_to_title() {
  local esc
  xdotool keydown Escape
  esc=$(wait_for_line "$1" '^[0-9]+ down esc$')
  tick_passed "$1" "${esc%% *}"
  xdotool keyup Escape
  wait_until_shown "$2" "$3"
}

# count_colour FILE GEOMETRY COLOUR: how many pixels of that area have that colour.
count_colour() {
  convert "$1" -crop "$2" +repage -depth 8 -format %c histogram:info:- |
    awk -v c="$3" 'toupper($0) ~ toupper(c) { sub(":", "", $1); n += $1 } END { print n + 0 }'
}

# sprite_rows FILE: the runs of rows, "TOP BOTTOM" a line from the top down, in
# which the plane's columns (x 181 to 245) hold a grey pixel. The plane and the
# rider are black, white and grey; the walls, the bubbles, the background and
# the blast never are. A seated rider touches the plane: one run.
sprite_rows() {
  convert "$1" -crop 65x480+181+0 +repage -colorspace HSL -channel G -separate +channel \
    -threshold 0 -negate -scale '1x480!' -depth 8 gray:- |
    od -An -v -tu1 -w1 |
    awk '{ y = NR - 1
           if ($1 > 0) { if (!on) { top = y; on = 1 }; last = y }
           else if (on) { print top, last; on = 0 } }
         END { if (on) print top, last }'
}

# plane_bottom FILE: the lowest row of the plane, which the rider never passes.
plane_bottom() {
  sprite_rows "$1" | tail -n 1 | cut -d " " -f 2
}

# rider_apart FILE: true when the rider is well clear of the plane (more than
# 10 empty rows between the plane and whatever is above it).
rider_apart() {
  sprite_rows "$1" | tail -n 2 | awk 'NR == 1 { bottom = $2 } NR == 2 { top = $1 }
    END { exit !(NR == 2 && top - bottom > 10) }'
}

# rider_seated FILE: true when the rider and the plane make one shape.
rider_seated() {
  [[ $(sprite_rows "$1" | wc -l) == 1 ]]
}

# in_blast FILE: true when the picture shows a blast past its first frame:
# circles in #0404FF to #9494FF, red and green equal, blue full. (The first
# frame is pure blue, as collected bubbles are.)
in_blast() {
  convert "$1" -depth 8 -format %c histogram:info:- |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^#[0-9A-F]+$/ && length($i) == 7) c = $i
           r = substr(c, 2, 2); g = substr(c, 4, 2); b = substr(c, 6, 2)
           if (b == "FF" && r == g && r > "00" && r <= "94") found = 1 }
         END { exit !found }'
}

# goal_shown FILE: true when the goal message stands in black in its box, right
# of the plane's columns, where the stage has nothing black.
goal_shown() {
  (($(count_colour "$1" 296x89+250+192 '#000000') >= 200))
}

# placed PICTURE SCALE X Y WIDTH HEIGHT OUT: what a window of WIDTH x HEIGHT
# shows of PICTURE: SCALE times its size, nearest neighbour, its top-left at
# (X, Y), on black, cut at the window's edges.
placed() {
  convert -size "$5x$6" xc:black \( "$1" -sample "$((100 * $2))%" \) -geometry "+$3+$4" \
    -composite "$7"
}

# lit_area FILE: the smallest rectangle that holds every pixel that is not
# black, as WIDTHxHEIGHT+X+Y.
lit_area() {
  local box
  box=$(convert "$1" -bordercolor black -border 1 -format %@ info:)
  [[ $box =~ ^([0-9]+x[0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no lit area in $1: $box"
  echo "${BASH_REMATCH[1]}+$((BASH_REMATCH[2] - 1))+$((BASH_REMATCH[3] - 1))"
}

# wait_until_lit ID GEOMETRY: takes pictures of the window until its lit area
# is GEOMETRY (the last one is left in $work/shown.png); fails after 10 s.
wait_until_lit() {
  local i area
  for ((i = 0; i < 100; i++)); do
    screenshot "$1" "$work/shown.png"
    area=$(lit_area "$work/shown.png")
    [[ $area == "$2" ]] && return
    sleep 0.1
  done
  fail "the picture is not at $2 in the window but at $area"
}

# blocky FILE GEOMETRY SCALE: true when that area of the picture is made of
# SCALE x SCALE blocks of one colour each, as nearest-neighbour scaling makes.
blocky() {
  local w=${2%%x*} h=${2#*x}
  h=${h%%+*}
  convert "$1" -crop "$2" +repage "$work/area.png"
  convert "$work/area.png" -sample "$((w / $3))x$((h / $3))!" -sample "${w}x${h}!" "$work/blocks.png"
  same_picture "$work/area.png" "$work/blocks.png"
}

# geometry ID: where the window's client area is on the screen, as
# WIDTHxHEIGHT+X+Y.
geometry() {
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ { x = $2 + 0 } /Absolute upper-left Y/ { y = $2 + 0 }
    /^ *Width/ { w = $2 + 0 } /^ *Height/ { h = $2 + 0 }
    END { printf "%dx%d+%d+%d\n", w, h, x, y }'
}

# flight_goes_on RECORD: the game, recorded in RECORD, still runs its ticks.
flight_goes_on() {
  kill -0 "$game_pid" 2>/dev/null || fail "the game has ended"
  tick_passed "$1" "$(last_tick "$1")"
}

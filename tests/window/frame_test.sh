#!/usr/bin/env bash
# Under a window manager (openbox) the window fits the work area with its
# frame (CMake gives the test a 1300 x 990 screen): the frame lies within
# the work area, and a scale whose client area fits but whose frame does not
# is lowered, said once on stderr with the framed size. The work area is the
# screen, or less a margin at the top that openbox keeps, as for a panel.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
read -r screen_w screen_h < <(xwininfo -root | awk '/^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print w, h }')

# window_manager TOP: openbox, anew, keeping TOP rows at the top of the screen.
window_manager() {
  if [[ -n $other_pid ]]; then
    kill "$other_pid" 2>/dev/null || true
    wait "$other_pid" 2>/dev/null || true
    other_pid=
  fi
  sed "/<margins>/,/<\/margins>/s|<top>[0-9]*</top>|<top>$1</top>|" /etc/xdg/openbox/rc.xml >"$work/rc.xml"
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
  openbox --config-file "$work/rc.xml" >/dev/null 2>&1 &
  other_pid=$!
  for ((i = 0; i < 100; i++)); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= 0, $1, $screen_w, $((screen_h - $1))" && return
    sleep 0.1
  done
  fail "openbox did not start with a work area of $screen_w x $((screen_h - $1)) below $1 rows: $(xprop -root _NET_WORKAREA)"
}

# framed ID: the window with its frame, "WxH+X+Y", from its client area and
# the frame's widths that the window manager gives (left, right, top, bottom).
framed() {
  local client extents l r t b w h x y
  client=$(geometry "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | grep -oE '[0-9]+, [0-9]+, [0-9]+, [0-9]+$') ||
    fail "the window manager gives no frame extents for the window"
  IFS=', ' read -r l r t b <<<"$extents"
  IFS='x+' read -r w h x y <<<"$client"
  echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))"
}

# what | rows kept at the top | client area | stderr (FRAMED: the framed size
# at the asked scale) | Xft.dpi | arguments
margin=
while IFS='|' read -r what top size said dpi args; do
  [[ $top == "$margin" ]] || window_manager "$top"
  margin=$top
  if [[ -n $dpi ]]; then
    echo "Xft.dpi: $dpi" | xrdb -nocpp -load -
  else
    xrdb -nocpp -load /dev/null
  fi
  read -ra words <<<"$args"
  game_start "$game" "${words[@]}"
  id=$(game_window)
  # The window manager places the window as it maps; the game's own move
  # follows.
  for ((i = 0; i < 100; i++)); do
    frame=$(framed "$id")
    IFS='x+' read -r w h x y <<<"$frame"
    [[ $(geometry "$id") == "$size"+* ]] && ((x >= 0 && y >= top && x + w <= screen_w && y + h <= screen_h)) && break
    sleep 0.05
  done
  expect_eq "$(geometry "$id" | cut -d+ -f1)" "$size" "the client area ($what)"
  ((x >= 0 && y >= top && x + w <= screen_w && y + h <= screen_h)) ||
    fail "the window with its frame, $frame, is not within the $screen_w x $((screen_h - top)) work area below row $top ($what)"
  close_window "$id"
  game_wait
  if [[ $said == *FRAMED* ]]; then
    # The frame seen, around the client area of the asked scale.
    asked=${args#--scale }
    said=${said/FRAMED/"$((w - ${size%x*} + 640 * asked)) x $((h - ${size#*x} + 480 * asked))"}
  fi
  expect_eq "$game_status/$(cat "$work/stderr")" "0/$said" "exit status/stderr ($what)"
done <<'CASES'
--scale 2, the frame within the screen|0|1280x960|||--scale 2
no scale asked|0|640x480|||
--scale 2, lowered by the frame|30|640x480|hekiraplane: --scale 2: a FRAMED window does not fit the 1300 x 960 work area; opened at --scale 1||--scale 2
Xft.dpi 192, lowered without a word|30|640x480||192|
--scale 1|30|640x480|||--scale 1
CASES

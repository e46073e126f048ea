#!/usr/bin/env bash
# The game's window under Wine, with real key events: caption, client area
# and frame as Windows reports them; the title as the shared painter draws it,
# its pixels outside the label boxes those of the Linux build, its Japanese
# labels drawn as glyphs; Space starts a game, Up lifts the plane, Esc goes
# back to the title and, on the title, ends the program with status 0.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

# The title after tick 1 as the Windows replay tool paints it, and as the Linux one does.
wine "$replay_exe" --seed 1 --ticks 1 --shot "1:$work/title.png" ||
  fail "hekiraplane-replay.exe could not paint the title"
"$HEKIRA_REPLAY" --seed 1 --ticks 1 --shot "1:$work/linux-title.png" ||
  fail "the Linux replay tool could not paint the title"

game_start "$wine_bin/wine64" "$game_exe" --record "$work/run.keys"
id=$(game_window)
window_facts
expect_eq "${facts[caption]}" "HekiraPlane 1.0" "caption"
expect_eq "${facts[client]}" "640x480" "client area"
expect_eq "${facts[sizable]} ${facts[maximizebox]} ${facts[minimizebox]}" "0 0 0" \
  "resizable frame, maximise box, minimise box"
expect_eq "${facts[sysmenu]}" 1 "close box"
read -r dx dy <<<"${facts[offcentre]}"
(( dx * dx <= 1 && dy * dy <= 1 )) || fail "the window is not centred in the work area (off by ${facts[offcentre]} half-pixels)"

activate "$id"
# The window shows what the painter composes, labels over the canvas.
wait_until_client_shows "$work/title.png"

# Outside the visible labels' boxes the title is the canvas alone, pixel for
# pixel the Linux build's.
mask_labels() {
  convert "$1" -fill black -draw "rectangle 124,68 594,248" -draw "rectangle 216,320 528,424" "$2"
}
mask_labels "$work/shown.png" "$work/shown-canvas.png"
mask_labels "$work/linux-title.png" "$work/linux-canvas.png"
differ=$(compare -metric AE "$work/shown-canvas.png" "$work/linux-canvas.png" null: 2>&1 || true)
expect_eq "$differ" 0 "pixels outside the label boxes that differ from the Linux --shot"

# The Japanese labels are glyphs: their text, cut to its extent, matches the
# Linux build's closely (another text, boxes or nothing at all would not;
# the two renderers' anti-aliasing and metrics differ a little).
text_match() {  # GEOMETRY WHAT
  convert "$work/shown.png" -crop "$1" +repage -trim +repage "$work/win-text.png"
  convert "$work/linux-title.png" -crop "$1" +repage -trim +repage "$work/linux-text.png"
  local size ncc win_width linux_width
  size=$(identify -format "%wx%h" "$work/linux-text.png")
  # The same face, MS PGothic as IPA P Gothic: the text within 5 % of the
  # Linux build's width (GDI's bold is a little wider than SDL_ttf's; MS UI
  # Gothic, the fixed-width IPA Gothic here, is 10 % wider).
  win_width=$(identify -format "%w" "$work/win-text.png")
  linux_width=${size%x*}
  (((win_width - linux_width) * 20 <= linux_width && (linux_width - win_width) * 20 <= linux_width)) ||
    fail "$2 are $win_width pixels wide, the Linux build's $linux_width: not MS PGothic's stand-in, IPA P Gothic"
  convert "$work/win-text.png" -resize "$size!" "$work/win-text.png"
  ncc=$(compare -metric NCC "$work/win-text.png" "$work/linux-text.png" null: 2>&1 || true)
  awk -v n="$ncc" 'BEGIN { exit !(n + 0 >= 0.7) }' ||
    fail "$2 do not look like the Linux build's (correlation $ncc, at least 0.7 expected)"
}
text_match 313x105+216+320 "the help lines"
text_match 471x181+124+68 "the title and its shadow"

# Space starts a game: the stage's light blue fills the window. Alt tapped
# first does not open the window's menu, which would take the Space.
xdotool key alt
xdotool keydown space
wait_until_client_leaves "$work/title.png"
xdotool keyup space
client_shot "$work/stage.png"
sky=$(count_colour "$work/stage.png" 640x480+0+0 '#C0C0FF')
(( sky > 100000 )) || fail "no stage after Space: $sky pixels of the sky's #C0C0FF, over 100000 expected"

# The score and the distance keep to the right edges of their boxes (the
# score's box ends at x 633, the distance's at 169): their ink ends there,
# within the last glyph's side bearing.
ink_right() {  # WIDTH HEIGHT LEFT TOP: where the dark ink in that box of the stage ends
  local area
  area=$(convert "$work/stage.png" -crop "$1x$2+$3+$4" +repage -channel RGB -separate \
    -evaluate-sequence max -threshold 50% -negate -bordercolor black -border 1 -format %@ info:)
  [[ $area =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+[0-9]+$ ]] || fail "no ink in the box at $3,$4 of the stage"
  echo $(($3 + BASH_REMATCH[2] - 1 + BASH_REMATCH[1]))
}
while read -r name box; do
  read -r width height left top <<<"$box"
  ends=$(ink_right "$width" "$height" "$left" "$top")
  right=$((left + width))
  ((ends <= right && ends >= right - 3)) ||
    fail "$name's text ends at x $ends, not at its box's right edge $right (within 3 pixels): right alignment lost (picture: $work/stage.png)"
done <<'BOXES'
lblScore 89 33 544 8
lblPosition 161 33 8 8
BOXES

# Up held lifts the plane.
start=$(plane_bottom "$work/stage.png")
xdotool keydown Up
lifted=
for ((i = 0; i < 100; i++)); do
  client_shot "$work/up.png"
  bottom=$(plane_bottom "$work/up.png")
  if [[ -n $bottom ]] && (( bottom < start - 40 )); then
    lifted=1
    break
  fi
  sleep 0.1
done
xdotool keyup Up
[[ -n $lifted ]] || fail "Up held did not lift the plane (its lowest row stayed near $start)"

# Esc brings the title back; Esc on the title ends the program.
xdotool keydown Escape
wait_until_client_shows "$work/title.png"
xdotool keyup Escape
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status after Esc on the title"

# The record names the seed and the keys as the game took them.
[[ $(head -n 1 "$work/run.keys") =~ ^#\ replay:\ --seed\ [0-9]+$ ]] ||
  fail "the record's first line: $(head -n 1 "$work/run.keys")"
expect_eq "$(awk '$1 ~ /^[0-9]+$/ && $2 == "down" { print $3 }' "$work/run.keys" | uniq | paste -sd ' ')" \
  "18 space up esc" "keys in the record (18: the Alt tapped)"
# The Esc that ended the game carries the tick that ended it, the record's
# end line; with no --ticks the Windows replay tool plays it to that end.
end=$(ended_by_esc "$work/run.keys")
last=$(wine "$replay_exe" --keys "$work/run.keys" --trace - | tail -n 1)
[[ $last == "{\"tick\":$end,\"scene\":0,"*'"ended":true'* ]] ||
  fail "the record replayed by hekiraplane-replay.exe does not end on the title in tick $end: $last"

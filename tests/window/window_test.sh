#!/usr/bin/env bash
# The game's window: client size, caption, place on the screen, what the
# window manager may do with it, its icon, and closing it through the close box.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game_start "$1"
id=$(game_window)

info=$(xwininfo -id "$id")
field() { sed -n "s/^ *$1: *//p" <<<"$info"; }
expect_eq "$(field Width)" 640 "client width"
expect_eq "$(field Height)" 480 "client height"
# Centred on the 1024 x 768 screen; there is no window manager, so no frame.
expect_eq "$(field 'Absolute upper-left X')" 192 "client x"
expect_eq "$(field 'Absolute upper-left Y')" 144 "client y"

expect_eq "$(xprop -id "$id" WM_NAME)" 'WM_NAME(STRING) = "HekiraPlane 1.0"' "WM_NAME"
expect_eq "$(xprop -id "$id" _NET_WM_NAME)" '_NET_WM_NAME(UTF8_STRING) = "HekiraPlane 1.0"' \
  "_NET_WM_NAME"

# Not resizable: the smallest and the largest size are the client size.
hints=$(xprop -id "$id" WM_NORMAL_HINTS)
grep -q 'minimum size: 640 by 480' <<<"$hints" || fail "minimum size not 640x480: $hints"
grep -q 'maximum size: 640 by 480' <<<"$hints" || fail "maximum size not 640x480: $hints"

# Motif hints: functions and decorations given (0x3); move and close only
# (0x24); border, title and menu, no resize handle, minimise or maximise box (0x1a).
expect_eq "$(xprop -id "$id" _MOTIF_WM_HINTS)" \
  '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0' "_MOTIF_WM_HINTS"

# The icon: the one drawn for the desktop entry, 64 x 64, as _NET_WM_ICON's
# width, height and ARGB values.
icon="$(dirname "$1")/desktop/icons/64x64/hekiraplane.png"
[[ -f $icon ]] || fail "no icon at $icon to compare with"
{
  echo 64
  echo 64
  convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} >"$work/icon.expected"
xprop -id "$id" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' | tr -d ' ' | tr ',' '\n' \
  >"$work/icon.shown"
cmp -s "$work/icon.shown" "$work/icon.expected" ||
  fail "_NET_WM_ICON is not the desktop icon: $(head -c 200 "$work/icon.shown" | tr '\n' ' ')..."

close_window "$id"
game_wait
expect_eq "$game_status" 0 "exit status after the close box"
expect_eq "$(cat "$work/stdout")" "" "the game's stdout"

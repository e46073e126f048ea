#!/usr/bin/env bash
# --scale and full screen under Wine (the server's screen is 1920 x 1200):
# --scale 2 gives a 1280 x 960 client area whose pixels are the 1x picture
# doubled, centred in the work area; F11 and Alt+Enter switch to a frameless
# window over the whole screen, the picture at the largest whole scale in its
# middle on black, and back, the game getting those keys too; a --scale
# whose window does not fit is lowered, said once on stderr; at 192 DPI the
# window opens at twice the size by itself, and --scale 1 keeps it at 1.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

wine "$replay_exe" --seed 1 --ticks 1 --shot "1:$work/title.png" ||
  fail "hekiraplane-replay.exe could not paint the title"
convert "$work/title.png" -sample 200% "$work/doubled.png"
placed "$work/title.png" 2 320 120 1920 1200 "$work/full.png"

# windowed WHAT: the window at twice the size, centred, showing the title doubled.
windowed() {
  window_facts
  expect_eq "${facts[client]} ${facts[sysmenu]}" "1280x960 1" "the client area and close box ($1)"
  read -r dx dy <<<"${facts[offcentre]}"
  ((dx * dx <= 1 && dy * dy <= 1)) || fail "the window is not centred ($1): off by ${facts[offcentre]} half-pixels"
  wait_until_client_shows "$work/doubled.png"
}
# full_screen WHAT: the window over the whole screen without a frame.
full_screen() {
  for ((i = 0; i < 50; i++)); do
    window_facts
    [[ ${facts[client]} == 1920x1200 ]] && break
    sleep 0.1
  done
  expect_eq "${facts[client]} ${facts[origin]} ${facts[caption_bar]}" "1920x1200 0 0 0 0" \
    "the client area, its origin and the caption bar in full screen ($1)"
  wait_until_client_shows "$work/full.png"
}
# back WHAT: after the switch back, the window where it was.
back() {
  for ((i = 0; i < 50; i++)); do
    window_facts
    [[ ${facts[client]} == 1280x960 ]] && break
    sleep 0.1
  done
  windowed "$1"
}

game_start "$wine_bin/wine64" "$game_exe" --scale 2 --record "$work/run.keys"
id=$(game_window)
windowed "--scale 2"
activate "$id"
xdotool key F11
full_screen F11
xdotool key F11
back "F11 again"
xdotool key alt+Return
full_screen Alt+Enter
xdotool key alt+Return
back "Alt+Enter again"
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status/$(cat "$work/stderr")" "0/" "exit status/stderr after Esc on the title"
expect_eq "$(awk '$2 == "down" { print $3 }' "$work/run.keys" | paste -sd ' ')" \
  "122 122 18 13 18 13 esc" "keys in the record (122 F11, 18 Alt, 13 Enter)"

# Three times the size does not fit 1200 rows: twice, and a word why.
game_start "$wine_bin/wine64" "$game_exe" --scale 3
id=$(game_window)
windowed "--scale 3, lowered"
activate "$id"
xdotool keydown Escape
game_wait
xdotool keyup Escape
err=$(tr -d '\r' <"$work/stderr")
[[ $err =~ ^hekiraplane:\ --scale\ 3:\ a\ [0-9]+\ x\ [0-9]+\ window\ does\ not\ fit\ the\ 1920\ x\ 1200\ work\ area\;\ opened\ at\ --scale\ 2$ ]] ||
  fail "--scale 3 on a 1920 x 1200 screen: stderr is '$err'"

# The monitor at 192 DPI (the prefix's LogPixels, as Windows' 200 % sets it),
# put back however the test ends.
restore_dpi() {
  wine reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
}
trap 'restore_dpi; _cleanup' EXIT
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 ||
  fail "cannot set the prefix's DPI"
while IFS='|' read -r args client; do
  read -ra words <<<"$args"
  game_start "$wine_bin/wine64" "$game_exe" "${words[@]}"
  id=$(game_window)
  window_facts
  expect_eq "${facts[client]}" "$client" "the client area at 192 DPI with '$args'"
  activate "$id"
  wait_until_client_shows "$work/$([[ $client == 640x480 ]] && echo title || echo doubled).png"
  xdotool keydown Escape
  game_wait
  xdotool keyup Escape
  expect_eq "$game_status/$(cat "$work/stderr")" "0/" "exit status/stderr at 192 DPI with '$args'"
done <<'CASES'
|1280x960
--scale=1|640x480
CASES

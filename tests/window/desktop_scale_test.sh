#!/usr/bin/env bash
# The window's scale follows the desktop's and always fits the screen (CMake
# gives the test a 1920 x 1080 screen): --scale above what fits is lowered to
# the largest that does, said once on stderr, the window on the screen;
# Xft.dpi 192 or GDK_SCALE=2 opens it at twice the size; --scale wins over both.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1

# opens WHAT EXPECTED-GEOMETRY EXPECTED-STDERR ARGS...: the game's window as
# it first appears, then closed.
opens() {
  local what=$1 expected=$2 said=$3
  shift 3
  game_start "$@"
  id=$(game_window)
  expect_eq "$(geometry "$id")" "$expected" "the window ($what)"
  close_window "$id"
  game_wait
  expect_eq "$game_status/$(cat "$work/stderr")" "0/$said" "exit status/stderr ($what)"
}

lowered() {  # N: the message for --scale N on this screen
  echo "hekiraplane: --scale $1: a $((640 * $1)) x $((480 * $1)) window does not fit the 1920 x 1080 work area; opened at --scale 2"
}
# what | geometry | stderr | Xft.dpi | GDK_SCALE | arguments
while IFS='|' read -r what geometry said dpi gdk args; do
  if [[ -n $dpi ]]; then
    echo "Xft.dpi: $dpi" | xrdb -nocpp -load -
  else
    xrdb -nocpp -load /dev/null
  fi
  read -ra words <<<"$args"
  opens "$what" "$geometry" "$said" env ${gdk:+GDK_SCALE=$gdk} "$game" "${words[@]}"
done <<CASES
no desktop scale|640x480+640+300||||
--scale 3, lowered|1280x960+320+60|$(lowered 3)|||--scale 3
--scale 16, lowered|1280x960+320+60|$(lowered 16)|||--scale 16
Xft.dpi 192|1280x960+320+60||192||
Xft.dpi 144, rounded down|640x480+640+300||144||
Xft.dpi 480, lowered without a word|1280x960+320+60||480||
GDK_SCALE=2 over Xft.dpi 96|1280x960+320+60||96|2|
--scale 1 over Xft.dpi 192|640x480+640+300||192||--scale 1
CASES

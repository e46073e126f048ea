#!/usr/bin/env bash
# Without a display the game says so in one line on stderr, in its own words
# first (what happened, what to do) and the library's after, and exits with
# 1; so too when the display goes away during a game.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
# DISPLAY unset, then set to a display that no server serves.
while IFS='|' read -r display says; do
  status=0
  if [[ -z $display ]]; then
    timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" \
      >"$work/stdout" 2>"$work/stderr" || status=$?
  else
    timeout 20 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" "$game" \
      >"$work/stdout" 2>"$work/stderr" || status=$?
  fi
  what="DISPLAY='$display'"
  expect_eq "$status" 1 "exit status with $what"
  expect_eq "$(wc -l <"$work/stderr")" 1 "lines on stderr with $what"
  grep -q "^hekiraplane: cannot open .*display.*$says" "$work/stderr" ||
    fail "stderr with $what does not say '$says': $(cat "$work/stderr")"
  grep -q 'xvfb-run hekiraplane' "$work/stderr" || fail "stderr with $what does not say how to get one"
  expect_eq "$(cat "$work/stdout")" "" "stdout with $what"
done <<'CASES'
|DISPLAY is not set
:4095|no X server answers there.*SDL says: .
CASES

# A display that ends during the game: a second X server of the test's own,
# ended under the game's window.
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
other_pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
[[ -s $work/display ]] || fail "the second X server did not start: $(cat "$work/xvfb.log")"
lost=":$(tr -d '[:space:]' <"$work/display")"
DISPLAY=$lost game_start "$game"
id=$(DISPLAY=$lost game_window)
kill "$other_pid"
game_wait
expect_eq "$game_status" 1 "exit status when the display ends"
expect_eq "$(wc -l <"$work/stderr")" 1 "lines on stderr when the display ends"
# Xlib tells of a broken connection, or, when the server's last data was
# still unread as it went (a busy machine), of a fatal IO error in two lines
# of its own, which the game joins.
xlib="(X connection to $lost broken \(explicit kill or server shutdown\)\.|XIO: +fatal IO error [0-9]+ \([^)]+\) on X server \"$lost\" after [0-9]+ requests \([0-9]+ known processed\) with [0-9]+ events remaining\.)"
grep -Eq "^hekiraplane: lost the connection to the display $lost \(its X server has ended or closed it\); the game ends here\. Xlib says: $xlib\$" \
  "$work/stderr" || fail "stderr does not say that the display was lost, on one line: $(cat -A "$work/stderr")"

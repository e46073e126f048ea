#!/usr/bin/env bash
# hekiraplane.exe started as cmd.exe starts it, in a console and with no
# standard handles (tests/wine/console_facts.cpp): every message it has
# reaches that console, the help, a complaint about the command line (not a
# message box) and the note that --scale was lowered.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

facts_exe=$HEKIRA_WINDOWS_BUILD/console_facts.exe
game_windows=Z:${game_exe//\//\\}

# in_console ARGS...: the game's console and status, once it has ended.
in_console() {
  timeout 120 "$wine_bin/wine64" "$facts_exe" "$game_windows" "$@" 2>"$work/facts.err" | tr -d '\r' ||
    fail "console_facts.exe could not run the game: $(cat "$work/facts.err")"
}

shown=$(in_console --help)
grep -q '^usage: hekiraplane ' <<<"$shown" || fail "--help from a console shows no usage line there: $shown"
expect_eq "$(tail -n 1 <<<"$shown")" "status 0" "--help from a console: its status"

expect_eq "$(in_console --scale 0)" "$("${HEKIRA_GAME:?the Linux game}" --scale 0 2>&1)
status 2" "--scale 0 from a console: what the console shows, and the status"

# The screen is 1920 x 1200: --scale 3 is lowered, and the note says so.
game_start "$wine_bin/wine64" "$facts_exe" "$game_windows" --scale 3
esc_ends_game 30
shown=$(tr -d '\r' <"$work/stdout")
note=$(head -n 1 <<<"$shown")
[[ $note =~ ^hekiraplane:\ --scale\ 3:\ a\ [0-9]+\ x\ [0-9]+\ window\ does\ not\ fit\ the\ 1920\ x\ 1200\ work\ area\;\ opened\ at\ --scale\ 2$ ]] ||
  fail "--scale 3 from a console: the console shows '$shown', not the note that the scale was lowered"
expect_eq "$(tail -n +2 <<<"$shown")" "status 0" "--scale 3 from a console: the rest of the console, and the status"

#!/usr/bin/env bash
# The game's --record FILE: written beside FILE and moved onto it when the game
# ends, so that a game that cannot start, or whose record cannot be written
# whole, leaves FILE as it was; a write that fails is told as it happens.
# "-" is standard output. (The rules of the command line, which need no
# window, are tested in tests/command_line_test.cpp.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
old="# replay: --seed 1
3 down space"

# A record replaces its file only when the game ends.
record=$work/kept.keys
echo "$old" >"$record"
game_start "$game" --record "$record"
id=$(game_window)
focus_window "$id"
xdotool key shift
wait_for_line "$record" '^[0-9]+ up 16$' >/dev/null
expect_eq "$(cat "$record")" "$old" "the record's file while the game runs"
close_window "$id"
game_wait
expect_eq "$game_status/$(cat "$work/stderr")" "0/" "exit status/stderr"
closed_last "$record" || fail "the record's file after the game does not hold the new record: $(cat "$record")"
expect_eq "$(beside_files)" "" "files left beside the record"

# A record that fails during the game (a file size limit of 1 KiB, reached by
# typing on the title): told at once, while the game plays on (the limit's
# signal, SIGXFSZ, does not kill it); at the end the old file is as it was and
# the status is 1. The limit is set once the window is shown: set from the
# start, it would also cut short the font cache that fontconfig writes when it
# finds its caches out of date (fonts just installed), and fontconfig tells
# that on stderr.
record=$work/big.keys
echo "$old" >"$record"
game_start "$game" --record "$record"
id=$(game_window)
prlimit --pid "$game_pid" --fsize=1024 || fail "cannot limit the game's file size"
focus_window "$id"
xdotool type --delay 5 "$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3)"
told="hekiraplane: --record $record: cannot write the file: File too large; the game goes on without its record"
expect_eq "$(wait_for_line "$work/stderr" 'the game goes on')" "$told" "what the game says as the write fails"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended when its record failed"
close_window "$id"
game_wait
expect_eq "$game_status" 1 "exit status when the record could not be written whole"
expect_eq "$(cat "$work/stderr")" "$told
hekiraplane: --record $record: cannot write the file: File too large; $record is left as it was" "stderr"
expect_eq "$(cat "$record")" "$old" "the record's file after a failed record"
expect_eq "$(beside_files)" "" "files left beside the record"

# Without a Japanese font the game cannot start: the old file is as it was.
cat >"$work/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig></fontconfig>
CONF
status=0
FONTCONFIG_FILE="$work/fonts.conf" timeout 20 "$game" --record "$record" 2>"$work/stderr" || status=$?
expect_eq "$status" 1 "exit status without a font"
expect_eq "$(tail -n 1 "$work/stderr")" \
  "hekiraplane: --record $record: not written, as the game did not start; $record is left as it was" \
  "the last line on stderr without a font"
expect_eq "$(cat "$record")" "$old" "the record's file when the game could not start"

# "-": the record on standard output, and no file named "-".
cd "$work"
game_start "$game" --record -
id=$(game_window)
focus_window "$id"
xdotool key shift
wait_for_line "$work/stdout" '^[0-9]+ up 16$' >/dev/null
close_window "$id"
game_wait
expect_eq "$game_status/$(cat "$work/stderr")" "0/" "exit status/stderr with --record -"
[[ $(head -n 1 "$work/stdout") =~ ^#\ replay:\ --seed\ [0-9]+$ ]] && closed_last "$work/stdout" ||
  fail "standard output does not hold the record: $(cat "$work/stdout")"
[[ ! -e $work/- ]] || fail "--record - made a file named -"

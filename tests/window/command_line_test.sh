#!/usr/bin/env bash
# The game's command line: help and version on stdout, a usage line on stderr
# and status 2 for anything else, and a --record file that cannot be written
# refused before the window opens, or, when it fails later, named at the end
# with status 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1

# run ARGS...: runs the game to its end; sets status, out and err.
run() {
  status=0
  timeout 20 "$game" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --version
expect_eq "$status/$out/$err" "0/HekiraPlane 1.0/" "--version: status/stdout/stderr"
run --help
expect_eq "$status/$err" "0/" "--help: status/stderr"
grep -q '^usage: hekiraplane ' <<<"$out" || fail "--help shows no usage line: $out"
grep -q -- '--record FILE' <<<"$out" || fail "--help does not tell of --record: $out"

# Bad arguments: what is wrong, then the usage line.
while IFS='|' read -r args why; do
  read -ra words <<<"$args"
  run "${words[@]}"
  expect_eq "$status/$out" "2/" "$args: status/stdout"
  expect_eq "$(head -n 1 <<<"$err")" "hekiraplane: $why" "$args: the message"
  expect_eq "$(tail -n +2 <<<"$err")" "usage: hekiraplane [--record FILE] [--scale N] | --help | --version" \
    "$args: the usage line"
done <<'CASES'
--bogus|unknown argument --bogus
-h|unknown argument -h
--record|--record: missing FILE
--record=x.keys|unknown argument --record=x.keys
play|unknown argument play
CASES

# A record that cannot be written: refused at once, before any window.
mkdir "$work/dir"
while IFS='|' read -r path why; do
  run --record "$path"
  expect_eq "$status/$out" "2/" "--record $path: status/stdout"
  expect_eq "$err" "hekiraplane: --record $path: cannot write the file ($why)" \
    "--record $path: the message"
done <<CASES
$work/missing/run.keys|No such file or directory
$work/dir|Is a directory
/dev/full|No space left on device
CASES

# Help on a full disk is a failure too.
status=0
"$game" --version >/dev/full 2>"$work/err" || status=$?
expect_eq "$status/$(cat "$work/err")" "1/hekiraplane: cannot write to the standard output" \
  "--version >/dev/full: status/stderr"

# A record that fails during the game (a file size limit of 1 KiB, reached by
# typing on the title): the game plays on and ends with status 1, naming the
# file. SIGXFSZ is ignored, so that the write fails instead of killing the game.
game_start bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" --record "$1"' "$game" "$work/big.keys"
id=$(game_window)
focus_window "$id"
xdotool type --delay 5 "$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3)"
close_window "$id"
game_wait
expect_eq "$game_status" 1 "exit status when the record could not be written whole"
expect_eq "$(cat "$work/stderr")" \
  "hekiraplane: --record $work/big.keys: cannot write the file (File too large)" "stderr"

#!/usr/bin/env bash
# hekiraplane.exe's command line under Wine, as on Linux: help and version on
# stdout (the help without the Linux game's signals), what is wrong on stderr in the Linux game's words with status 2, a record
# that cannot be written refused before any window; a record under a
# Japanese file name is written there.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

# run ARGS...: runs the game to its end; sets status, out and err.
run() {
  status=0
  timeout 60 "$wine_bin/wine64" "$game_exe" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --version
expect_eq "$status/$out/$err" "0/HekiraPlane 1.0
Copyright (c) 2026 The HekiraPlane authors
MIT licence: see LICENSE/" "--version: status/stdout/stderr"
run --help
expect_eq "$status/$err" "0/" "--help: status/stderr"
grep -q '^usage: hekiraplane ' <<<"$out" || fail "--help shows no usage line: $out"
grep -q $'\r' "$work/out" && fail "--help writes \\r\\n line ends"

# The Linux game's help, less what only Unix has: exit by signal.
linux_help=$("${HEKIRA_GAME:?the Linux game}" --help)
expect_eq "$out" "$(sed -e 's/, 128+N ended by signal N.*$/./' -e '/^(SIGINT, SIGTERM, SIGHUP; the record is kept)\.$/d' <<<"$linux_help")" \
  "--help against the Linux game's, less its signals"
grep -Eq 'SIG|128' <<<"$out" && fail "--help speaks of signals, which Windows does not send: $out"

help=$out
run -h
expect_eq "$status/$out" "0/$help" "-h: status/stdout"

# Bad arguments: the same words as the Linux game's, which reads them by the same code.
while read -r args; do
  read -ra words <<<"$args"
  linux_err=$("${HEKIRA_GAME:?the Linux game}" "${words[@]}" 2>&1 >/dev/null) || true
  run "${words[@]}"
  expect_eq "$status/$out" "2/" "$args: status/stdout"
  expect_eq "$(tr -d '\r' <<<"$err")" "$linux_err" "$args: the message"
done <<'CASES'
--bogus
--record
--record a.keys --record b.keys
--scale 0
CASES


run --record "$work/missing/run.keys"
expect_eq "$status/$out" "2/" "--record into a missing folder: status/stdout"
grep -q "^hekiraplane: --record $work/missing/run.keys: cannot create a file in the folder .*missing: " <<<"$err" ||
  fail "--record into a missing folder: the message: $err"

# A Japanese file name, closed at once by Esc on the title.
game_start "$wine_bin/wine64" "$game_exe" --record "$work/記録.keys"
esc_ends_game
expect_eq "$game_status" 0 "exit status after Esc"
[[ -f $work/記録.keys ]] || fail "no record under the Japanese name; the folder holds: $(ls "$work")"
grep -Eq '^[0-9]+ down esc$' "$work/記録.keys" || fail "the record lacks the Esc: $(cat "$work/記録.keys")"

# Today's course: the .exe takes the day from HEKIRA_DATE as the Linux game
# does, and plays the course of the seed the Linux game names for that day.
export HEKIRA_DATE=2027-02-30
linux_err=$(env -u DISPLAY "${HEKIRA_GAME:?the Linux game}" --today 2>&1 >/dev/null) || true
run --today
expect_eq "$status/$out/$(tr -d '\r' <<<"$err")" "2//$linux_err" "a bad HEKIRA_DATE: status/stdout/stderr"
export HEKIRA_DATE=2027-01-04
linux_today=$(env -u DISPLAY "$HEKIRA_GAME" --today 2>&1 >/dev/null | head -n 1) || true
expect_eq "$linux_today" "hekiraplane: today's course, 2027-01-04: seed 4057124516" "the Linux game's day"
game_start "$wine_bin/wine64" "$game_exe" --today --record "$work/today.keys"
unset HEKIRA_DATE
esc_ends_game
expect_eq "$game_status" 0 "--today: exit status after Esc"
expect_eq "$(head -n 1 "$work/stderr" | tr -d '\r')" "$linux_today" "--today: what the .exe tells"
expect_eq "$(head -n 1 "$work/today.keys")" "# replay: --seed 4057124516" "--today: the record's seed"

#!/usr/bin/env bash
# Runs a hostile visitor might pass on, watched in the window: each that
# cannot be played is refused with its reason before any window opens (so
# even with no display at all), and a valid record as large as a record may
# be is watched in memory of the order of its size.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

game=$1
replay="$(dirname "$game")/hekiraplane-replay"
record=$work/goal.keys
{ cat "$(dirname "$0")/../scenarios/goal_after_late_miss.keys"; echo "2545 end"; } >"$record"
link=$("$replay" --link "$record" 2>/dev/null) || fail "the replay tool made no link"
changed=${link:0:${#link}-5}x${link: -4}
[[ $changed != "$link" ]] || changed=${link:0:${#link}-5}y${link: -4}
printf '# replay: --seed 1\n999999999999 end\n' >"$work/long.keys"
{ printf '# replay: --seed 3\n1 down up\n'; head -c $((16 * 1024 * 1024 - 28)) /dev/zero | tr '\0' '#'; echo; } \
  >"$work/large.keys"

damaged="the run link: this link is incomplete or damaged"
too_long="the run is longer than the 10000000 ticks this game plays back"
# what|the record to watch|what the game says
cases=(
  "an end at tick 10^9|http://127.0.0.1:8080/#run=AQWBlOvcAw|$too_long"
  "an end at tick 2^53|http://127.0.0.1:8080/#run=AQWBgICAgICAEA|$too_long"
  "a record of ten months|$work/long.keys|long.keys line 2: $too_long"
  "a record past 16 MB|$work/large.keys|larger than 16 MB: not a key script"
  "a link cut in half|${link:0:${#link}/2+14}|$damaged"
  "a link cut by one character|${link:0:${#link}-1}|$damaged"
  "a link with one character changed|$changed|$damaged"
  "garbage|http://127.0.0.1:8080/#run=garbage|what follows '#run=' is not a run of this game"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r what watched said <<<"$entry"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" --watch "$watched" >"$work/stdout" 2>"$work/stderr" || status=$?
  expect_eq "$status" 2 "$what: exit status"
  grep -qF -- "$said" "$work/stderr" || fail "$what: the game said $(cat "$work/stderr"), not '$said'"
  expect_eq "$(wc -l <"$work/stderr")" 1 "$what: lines on stderr"
done

# The whole link plays; a record of 16 MB exactly, as many events as it can
# hold, is watched at 8 times the speed, and its memory stays bounded.
awk 'BEGIN {
  out = "# replay: --seed 3\n"; size = length(out); t = 1
  while (size < 16 * 1048576 - 100) {
    line = t " down up\n" (t + 1) " up up\n"; out = out line; size += length(line); t += 2
    if (length(out) > 65536) { printf "%s", out; out = "" }
  }
  line = t " end\n"; size += length(line); printf "%s%s", out, line
  pad = 16 * 1048576 - size - 1; s = ""
  while (length(s) < pad) s = s "################################################################"
  print substr(s, 1, pad)
}' >"$work/full.keys"
expect_eq "$(stat -c %s "$work/full.keys")" $((16 * 1024 * 1024)) "the full record's size"
for watched in "$link" "$work/full.keys"; do
  game_start "$game" --watch "$watched"
  id=$(game_window)
  focus_window "$id"
  xdotool key plus plus plus
  sleep 2
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")
  echo "watching ${watched:0:40}: peak resident $peak KB"
  ((peak < 256 * 1024)) || fail "watching ${watched:0:60}: a peak of $peak KB"
  xdotool key Escape
  game_wait
  expect_eq "$game_status" 0 "exit status after watching ${watched:0:60}"
done
echo "ok: hostile runs refused before any window, a full record watched in bounded memory"

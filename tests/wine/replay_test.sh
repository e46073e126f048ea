#!/usr/bin/env bash
# hekiraplane-replay.exe under Wine against the Linux replay tool: long random
# key scripts give the same traces line for line; standard input and output,
# the course, errors and their messages, and a trace written over an existing
# file are the same too.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

# random_script SEED TICKS: random presses, holds, repeats, taps within a
# tick, other keys and Esc, from awk's generator (the same on every run).
random_script() {
  awk -v seed="$1" -v ticks="$2" 'BEGIN {
    srand(seed)
    split("up space esc 16 17 37 40 65", keys, " ")
    print "# replay: --seed " seed
    for (t = 1; t <= ticks; t += 1 + int(rand() * 12)) {
      key = keys[1 + int(rand() * 8)]
      if (key == "esc" && rand() < 0.8) key = "up"   # Esc seldom, or no game lasts
      print t, "down", key
      if (rand() < 0.3) print t + 1, "down", key     # an auto-repeat
      print t + int(rand() * 20), "up", key
    }
  }' | sort -s -n -k1,1
}

# first_difference A B: where two outputs part, for the failure message: the
# line, and the bytes around the first that differs (cat -v shows a stray
# \r as ^M).
first_difference() {
  local byte line from
  read -r byte line < <(cmp "$1" "$2" 2>&1 | sed -n 's/.*differ: byte \([0-9]*\), line \([0-9]*\).*/\1 \2/p')
  if [[ -z ${byte:-} ]]; then
    echo "the end: one stops early ($(wc -l <"$1") lines against $(wc -l <"$2"))"
    return
  fi
  from=$((byte > 60 ? byte - 60 : 1))
  echo "line $line, byte $byte: Linux '...$(tail -c +"$from" "$1" | head -c 120 | cat -v)...'," \
    "Windows '...$(tail -c +"$from" "$2" | head -c 120 | cat -v)...'"
}

for seed in 3 1000 77777; do
  random_script "$seed" 4000 >"$work/random-$seed.keys"
  "$HEKIRA_REPLAY" --keys "$work/random-$seed.keys" --ticks 4030 --trace "$work/linux-$seed.trace" ||
    fail "the Linux replay tool failed on seed $seed"
  wine "$replay_exe" --keys "$work/random-$seed.keys" --ticks 4030 --trace "$work/win-$seed.trace" ||
    fail "hekiraplane-replay.exe failed on seed $seed"
  cmp -s "$work/linux-$seed.trace" "$work/win-$seed.trace" ||
    fail "random script of seed $seed: the traces differ first at" \
      "$(first_difference "$work/linux-$seed.trace" "$work/win-$seed.trace")"
done
# The scripts went through more than the title.
grep -q '"scene":2' "$work/linux-3.trace" || fail "the random script of seed 3 never missed: make it longer"

# Both tools, the same arguments: the same status, standard output and
# standard error (the tool's name and \r\n line ends aside). '<' feeds the script of
# seed 3 to standard input.
printf '1 down space\n2 sideways up\n' >"$work/bad.keys"
while IFS= read -r args; do
  read -ra words <<<"$args"
  input=/dev/null
  if [[ ${words[0]} == "<" ]]; then
    input=$work/random-3.keys
    words=("${words[@]:1}")
  fi
  for tool in linux win; do
    status=0
    if [[ $tool == linux ]]; then
      "$HEKIRA_REPLAY" "${words[@]}" <"$input" >"$work/$tool.out" 2>"$work/$tool.err" || status=$?
    else
      wine "$replay_exe" "${words[@]}" <"$input" >"$work/$tool.out" 2>"$work/$tool.err" || status=$?
    fi
    echo "$status" >"$work/$tool.status"
    # Messages end their lines as the system's text does.
    sed -i 's/^hekiraplane-replay\(\.exe\)\?: //; s/\r$//' "$work/$tool.err"
  done
  for part in status out err; do
    cmp -s "$work/linux.$part" "$work/win.$part" ||
      fail "$args: the $part differs at $(first_difference "$work/linux.$part" "$work/win.$part")"
  done
done <<CASES
--seed 5 --ticks 300 --keys $work/random-3.keys --trace -
< --ticks 500 --keys - --trace -
--seed 9 --course -
--seed 1 --ticks 2 --keys $work/bad.keys --trace -
--seed 1 --ticks x
--version
CASES

# A trace over an existing file replaces it whole.
echo "an older trace" >"$work/old.trace"
wine "$replay_exe" --keys "$work/random-1000.keys" --ticks 4030 --trace "$work/old.trace" ||
  fail "hekiraplane-replay.exe could not write over an existing trace"
cmp -s "$work/old.trace" "$work/linux-1000.trace" ||
  fail "a trace written over an existing file is not the new trace alone"

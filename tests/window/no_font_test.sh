#!/usr/bin/env bash
# Without a Japanese font the game says so in one line on stderr and exits
# with 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# A fontconfig setup that knows no fonts at all.
cat >"$work/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig></fontconfig>
CONF

status=0
FONTCONFIG_FILE="$work/fonts.conf" timeout 20 "$1" >"$work/stdout" 2>"$work/stderr" || status=$?
expect_eq "$status" 1 "exit status"
expect_eq "$(wc -l <"$work/stderr")" 1 "lines on stderr"
grep -q '^hekiraplane: .*font.*install' "$work/stderr" ||
  fail "stderr does not name the missing font and how to get it: $(cat "$work/stderr")"
expect_eq "$(cat "$work/stdout")" "" "stdout"

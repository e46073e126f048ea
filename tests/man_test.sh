#!/usr/bin/env bash
# man_test.sh BUILD SOURCE: each program's manual page has the sections a
# reader looks for, names the other program, holds every option its --help
# lists, and man finds nothing to warn of in it.
set -euo pipefail

build=$1 source=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

pairs=(hekiraplane:hekiraplane-replay hekiraplane-replay:hekiraplane)
# The board's server is built only where its libraries are.
[[ -x $build/hekiraplane-board ]] && pairs+=(hekiraplane-board:hekiraplane-replay)
for pair in "${pairs[@]}"; do
  program=${pair%:*} other=${pair#*:}
  page=$source/packaging/$program.6
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO" BUGS COPYRIGHT; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || fail "$page has no section $section"
  done
  grep -A2 -x '\.SH SEE ALSO' "$page" | grep -qF "${other//-/\\-} (6)" ||
    fail "$page: SEE ALSO does not name $other(6)"
  # Every option of the help's option lines, in the page as man writes it (\-\-name).
  options=$("$build/$program" --help | grep -oE '^ +(-[a-z], )?--[a-z]+' | grep -oE -- '--?[a-z]+')
  [[ -n $options ]] || fail "no options found in $program --help"
  for option in $options; do
    grep -qF -- "${option//-/\\-}" "$page" || fail "$page lacks $option, which $program --help lists"
  done
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns of $page:" "$warnings"
done
echo "the manual pages hold their programs' options"

#!/usr/bin/env bash
# man_test.sh BUILD SOURCE: each program's manual page has the sections a
# reader looks for, names the other program, gives every option its --help
# lists an item of its own in OPTIONS, and man finds nothing to warn of in it.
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
  # Every option of the help's option lines heads an item of OPTIONS (a line
  # after .TP), as man writes it (\-\-name) and whole: the name elsewhere in
  # the page, or inside a longer option's name, is no item of its own.
  options=$("$build/$program" --help | grep -oE '^ +(-[a-z0-9], )?--[a-z0-9][a-z0-9-]*' |
    grep -oE -- '--?[a-z0-9][a-z0-9-]*')
  [[ -n $options ]] || fail "no options found in $program --help"
  heads=$(awk '/^\.SH/ { within = ($0 ~ /^\.SH "?OPTIONS"?$/); next }
    within && after { print } { after = within && /^\.TP/ }' "$page")
  [[ -n $heads ]] || fail "$page has no items (.TP) in OPTIONS"
  for option in $options; do
    # --name as man writes it, \-\-name, then anything but more of a name.
    written=$(sed 's/-/\\\\-/g' <<<"$option")
    grep -qE -- "(^|[^-])$written([^a-z0-9\\]|\\\\[^-]|$)" <<<"$heads" ||
      fail "$page: no item of OPTIONS is headed by $option, which $program --help lists; the heads:" "$heads"
  done
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns of $page:" "$warnings"
done
echo "the manual pages give each of their programs' options an item"

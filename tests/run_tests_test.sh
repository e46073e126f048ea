#!/usr/bin/env bash
# run_tests_test.sh SOURCE: scripts/run-tests over a small test folder with a
# test of each ending: its status is non-zero when a test fails or cannot run
# and zero when all passed or were skipped; each failure comes with its output,
# the summary names it and gives the reason of a skip; a passing test's output
# stays off the screen; no line is wider than 80 columns.
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/hekira-run-tests.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# suite NAME TEST...: a ctest folder; each TEST is "NAME;COMMAND" run by sh.
suite() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  for test in "$@"; do
    echo "add_test(\"${test%%;*}\" sh -c \"${test#*;}\")"
  done >"$dir/CTestTestfile.cmake"
  echo 'set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)' >>"$dir/CTestTestfile.cmake"
}
pass='passes;echo passing-chatter'
skip='skips;echo SKIP: no joystick on this machine; exit 77'
suite mixed "$pass" "$skip" 'Case/fails (# GetParam() = 4-byte object <05-00 00-00>);echo the-expected-5-got-6; exit 1' \
  'crashes;kill -SEGV \$\$'
suite clean "$pass" "$skip"

# FOLDER STATUS: lines the output must hold (a regular expression each).
cases=(
  "mixed:fail:FAILED Case/fails|the-expected-5-got-6|^    Case/fails\$|^    crashes\$|^    skips\$|because: no joystick on this machine|4 tests.*1 passed, 2 failed, 1 skipped"
  "clean:pass:2 tests.*1 passed, 0 failed, 1 skipped|because: no joystick on this machine"
)
for case in "${cases[@]}"; do
  IFS=: read -r name expect patterns <<<"$case"
  status=0
  (cd "$work" && "$source/scripts/run-tests" "$name" -j 2) >"$work/out" 2>&1 || status=$?
  if [[ $expect == pass && $status -ne 0 ]] || [[ $expect == fail && $status -eq 0 ]]; then
    fail "$name: run-tests gave status $status; its output: $(cat "$work/out")"
  fi
  IFS='|' read -ra wanted <<<"$patterns"
  for pattern in "${wanted[@]}"; do
    grep -qE -- "$pattern" "$work/out" || fail "$name: no line matches '$pattern' in: $(cat "$work/out")"
  done
  ! grep -q passing-chatter "$work/out" || fail "$name: a passing test's output was shown: $(cat "$work/out")"
  wide=$(awk 'length($0) > 80' "$work/out")
  [[ -z $wide ]] || fail "$name: lines wider than 80 columns: $wide"
done
echo "run-tests: failures shown, skips explained, status kept"

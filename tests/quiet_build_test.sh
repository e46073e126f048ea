#!/usr/bin/env bash
# quiet_build_test.sh SOURCE: scripts/build, which make test builds with, keeps
# the build's lines in DIR/build.log; a failing build shows the compiler's
# message (without the progress lines) and fails; an up-to-date one says so
# in one line.
set -euo pipefail

source=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/hekira-quiet-build.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/project"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(Small C)\nadd_executable(good good.c)\nadd_executable(bad bad.c)\n' \
  >"$work/project/CMakeLists.txt"
echo 'int main(void) { return 0; }' >"$work/project/good.c"
echo 'int main(void) { return undeclared_here; }' >"$work/project/bad.c"
cmake -S "$work/project" -B "$work/build" >"$work/configure.log" 2>&1 || fail "configure failed: $(cat "$work/configure.log")"

cd "$work"
if "$source/scripts/build" build >out 2>&1; then fail "a broken build succeeded: $(cat out)"; fi
grep -q "undeclared_here" out || fail "the compiler's message is not shown: $(cat out)"
! grep -qE '^\[ *[0-9]+%\]' out || fail "progress lines are shown with the failure: $(cat out)"
grep -q "undeclared_here" build/build.log || fail "build/build.log lacks the build's lines"

echo 'int main(void) { return 0; }' >project/bad.c
"$source/scripts/build" build >out 2>&1 || fail "the mended build failed: $(cat out)"
"$source/scripts/build" build >out 2>&1 || fail "the second build failed: $(cat out)"
[[ $(cat out) == "build: up to date" ]] || fail "an up-to-date build says: $(cat out)"
echo "scripts/build: failures shown, progress kept off the screen"

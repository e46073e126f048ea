#!/usr/bin/env bash
# install_test.sh BUILD: installing the build into a fresh prefix lays out the
# game, its desktop entry and its two icons, and nothing else; the installed
# game runs and the icons have their sizes.
set -euo pipefail

build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/hekira-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$prefix.log")"
rm -f "$prefix.log"

expected="bin/hekiraplane
share/applications/hekiraplane.desktop
share/icons/hicolor/128x128/apps/hekiraplane.png
share/icons/hicolor/64x64/apps/hekiraplane.png"
actual=$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[[ $actual == "$expected" ]] ||
  fail "installed files differ:" "$(diff <(echo "$expected") <(echo "$actual") || true)"

[[ -x $prefix/bin/hekiraplane ]] || fail "the installed game is not executable"
version=$("$prefix/bin/hekiraplane" --version) || fail "the installed game does not run"
[[ $version == "HekiraPlane 1.0" ]] || fail "the installed game says '$version'"
grep -qx 'Exec=hekiraplane' "$prefix/share/applications/hekiraplane.desktop" ||
  fail "the desktop entry does not start the installed binary"

for size in 64 128; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/hekiraplane.png
  got=$(identify -format '%m %wx%h %[channels]' "$icon") || fail "$icon is no picture"
  [[ $got == "PNG ${size}x${size} srgba" ]] || fail "$icon: got '$got', expected 'PNG ${size}x${size} srgba'"
done
echo "installed: $(tr '\n' ' ' <<<"$expected")"

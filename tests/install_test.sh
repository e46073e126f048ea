#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: installing the build into a fresh prefix lays
# out the stripped programs, the desktop entry, the icons, the manual pages,
# the copyright file and the list of what it installed, and nothing else; the
# installed game runs. `make uninstall PREFIX=...` removes what was installed
# under that prefix alone, from its list there, and the folders it made.
set -euo pipefail

build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hekira-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

install_into() {
  "$source/scripts/install" "$build" "$1" >"$work/log" 2>&1 || fail "install into $1 failed: $(cat "$work/log")"
}
# uninstall PREFIX: through the makefile, as a player runs it.
uninstall() {
  make -s -C "$source" uninstall PREFIX="$1" >"$work/log" 2>&1
}
tree() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort); }
same() {  # WHAT EXPECTED ACTUAL
  [[ $2 == "$3" ]] || fail "$1 differ:" "$(diff <(echo "$2") <(echo "$3") || true)"
}

files="bin/hekiraplane
bin/hekiraplane-replay
share/applications/hekiraplane.desktop
share/doc/hekiraplane/copyright
share/hekiraplane/installed-files
share/icons/hicolor/128x128/apps/hekiraplane.png
share/icons/hicolor/64x64/apps/hekiraplane.png
share/man/man6/hekiraplane-replay.6.gz
share/man/man6/hekiraplane.6.gz"

# The layout, in a prefix that does not exist yet.
a=$work/a/usr
install_into "$a"
same "installed files" "$files" "$(cd "$a" && find . -type f -printf '%P\n' | LC_ALL=C sort)"
for program in hekiraplane hekiraplane-replay; do
  file -b "$a/bin/$program" | grep -q ', stripped' || fail "bin/$program is not stripped: $(file -b "$a/bin/$program")"
done
version=$("$a/bin/hekiraplane" --version) || fail "the installed game does not run"
[[ $version == "$(printf 'HekiraPlane 1.0\nCopyright (c) 2026 The HekiraPlane authors\nMIT licence: see LICENSE')" ]] ||
  fail "the installed game's --version, its name, version and licence, says '$version'"
grep -qx 'Exec=hekiraplane' "$a/share/applications/hekiraplane.desktop" ||
  fail "the desktop entry does not start the installed binary"
for size in 64 128; do
  icon=$a/share/icons/hicolor/${size}x${size}/apps/hekiraplane.png
  got=$(identify -format '%m %wx%h %[channels]' "$icon") || fail "$icon is no picture"
  [[ $got == "PNG ${size}x${size} srgba" ]] || fail "$icon: got '$got', expected 'PNG ${size}x${size} srgba'"
done

# A second prefix, and a third that holds files of its own in folders the
# game uses, installed into twice, with a file put after the install into a
# folder the install made.
b=$work/b
install_into "$b"
tree_b=$(tree "$b")
c=$work/c
mkdir -p "$c/share/applications" "$c/bin"
touch "$c/share/applications/other.desktop"
install_into "$c"
install_into "$c"
touch "$c/share/icons/hicolor/64x64/apps/other.png"

# Uninstalling one prefix leaves the others as they were; the one made by
# the install goes entirely, the folders that were there before stay.
uninstall "$a" || fail "uninstall of $a failed: $(cat "$work/log")"
[[ ! -e $a ]] || fail "after uninstall, $a still holds: $(tree "$a")"
same "files under the other prefix after uninstalling $a" "$tree_b" "$(tree "$b")"
uninstall "$c" || fail "uninstall of $c failed: $(cat "$work/log")"
same "what is left under $c" "bin
share
share/applications
share/applications/other.desktop
share/icons
share/icons/hicolor
share/icons/hicolor/64x64
share/icons/hicolor/64x64/apps
share/icons/hicolor/64x64/apps/other.png" "$(tree "$c")"
grep -q "kept $c/share/icons/hicolor/64x64/apps/" "$work/log" ||
  fail "uninstall does not say why it kept a folder: $(cat "$work/log")"

# Refusals: nothing installed there, or a list that reaches outside its prefix.
# Each leaves every file where it was.
list=$b/share/hekiraplane/installed-files
cp "$list" "$work/list"
for case in "$a:not installed" "$b:../../outside:not a path inside" "$b:/etc/passwd:not a path inside"; do
  IFS=: read -r prefix line message <<<"$case"
  if [[ -n $message ]]; then
    { cat "$work/list"; echo "$line"; } >"$list"
  else
    message=$line
  fi
  if uninstall "$prefix"; then fail "uninstall of $prefix with '$line' in its list succeeded"; fi
  grep -q "$message" "$work/log" || fail "uninstall of $prefix: expected '$message', got: $(cat "$work/log")"
  same "files under $b after a refused uninstall" "$tree_b" "$(tree "$b")"
done

# What each make target asks scripts/install-deps for: make run the game's own
# list, which holds what building the game looks for (its pkg-config modules,
# stb, the Japanese face) and nothing of the tests, the page, Windows or the
# package; make test everything.
asks() { make -s -n -C "$source" "$1" 2>/dev/null | grep -oE 'scripts/install-deps [a-z]+' | sort -u | paste -sd ' '; }
same "what make run installs" "scripts/install-deps run" "$(asks run)"
for target in web windows deb test; do
  [[ $(asks "$target") == *"scripts/install-deps $target"* ]] || fail "make $target does not ask for its list: $(asks "$target")"
done
run=$("$source/scripts/install-deps" --list run)
for module in sdl2 SDL2_ttf fontconfig libxxhash x11; do
  package=$(dpkg -S "$(pkg-config --variable=pcfiledir "$module")/$module.pc" | cut -d : -f 1)
  grep -qx "$package" <<<"$run" || fail "the run list lacks $package, which holds the $module the game is built with"
done
for needed in libstb-dev fonts-ipafont-gothic build-essential cmake pkg-config; do
  grep -qx "$needed" <<<"$run" || fail "the run list lacks $needed"
done
for unwanted in emscripten chromium wine64 g++-mingw-w64-x86-64-posix clang-14 lintian libgtest-dev xvfb; do
  if grep -qx "$unwanted" <<<"$run"; then fail "the run list asks for $unwanted, which playing does not need"; fi
done
# Without the test list's GoogleTest and Google Benchmark, CMake configures
# the game alone.
cmake -S "$source" -B "$work/play" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/log" 2>&1 ||
  fail "CMake cannot configure the game without the test packages: $(cat "$work/log")"
targets=$(cmake --build "$work/play" --target help)
for target in hekiraplane hekiraplane-replay hekiraplane-man; do
  grep -qx "\.\.\. $target" <<<"$targets" || fail "the game alone has no target $target"
done
if grep -qx '\.\.\. hekira_tests' <<<"$targets"; then fail "the game alone still builds the tests"; fi
all=$("$source/scripts/install-deps" --list test)
for list in run web windows deb; do
  for package in $("$source/scripts/install-deps" --list "$list"); do
    grep -qx "$package" <<<"$all" || fail "make test does not install $package of the $list list"
  done
done
echo "installed, uninstalled and refused as expected; each target asks for its own packages"

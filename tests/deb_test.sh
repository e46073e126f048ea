#!/usr/bin/env bash
# deb_test.sh BUILD SOURCE: the Debian package of the build has lintian find no
# error in it, holds the stripped programs, the desktop entry, the icons, the
# manual pages and the copyright file, depends on the libraries and the font
# the game needs, and its programs run from where it unpacks them: the game
# says its version, the replay tool flies a scenario to its expected trace.
set -euo pipefail

build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hekira-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/out/hekiraplane_1.0-1_amd64.deb
[[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$work/out")"
echo "built $(basename "$deb"), $(stat -c %s "$deb") bytes"

lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian finds errors in the package:" "$(grep -v 'root privileges' "$work/lintian.log")"
grep -v 'root privileges' "$work/lintian.log" || echo "lintian: nothing to say"

# The copyright file in Debian's machine-readable format: the game's own files
# under the MIT ("Expat") licence, its text as in LICENSE.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/hekiraplane/copyright >"$work/copyright"
head -n 1 "$work/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$work/copyright")"
[[ $(grep -A2 -x 'Files: \*' "$work/copyright" | paste -sd '|') == 'Files: *|Copyright: 2026 The HekiraPlane authors|License: Expat' ]] ||
  fail "the copyright file does not give the game's files to the HekiraPlane authors under the MIT licence"
if grep -q 'copyright' "$work/lintian.log"; then fail "lintian on the copyright file: $(grep copyright "$work/lintian.log")"; fi
same_words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
[[ $(awk '/^License: Expat$/ { on = 1; text = ""; next } /^(License|Files):/ { on = 0 } on { text = text $0 "\n" } END { printf "%s", text }' "$work/copyright" | sed 's/^ \.$//' | same_words) == \
  "$(sed -n '/^Permission/,$p' "$source/LICENSE" | same_words)" ]] || fail "the copyright file's MIT text is not that of LICENSE"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in 'fonts-ipafont-gothic | fonts-japanese-gothic' libsdl2-2.0-0 libsdl2-ttf-2.0-0 \
  libfontconfig1 libxxhash0 libc6; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

dpkg-deb -x "$deb" "$work/root"
expected="usr/games/hekiraplane
usr/games/hekiraplane-replay
usr/share/applications/hekiraplane.desktop
usr/share/doc/hekiraplane/changelog.Debian.gz
usr/share/doc/hekiraplane/copyright
usr/share/icons/hicolor/128x128/apps/hekiraplane.png
usr/share/icons/hicolor/64x64/apps/hekiraplane.png
usr/share/lintian/overrides/hekiraplane
usr/share/man/man6/hekiraplane-replay.6.gz
usr/share/man/man6/hekiraplane.6.gz"
actual=$(cd "$work/root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[[ $actual == "$expected" ]] ||
  fail "the package's files differ:" "$(diff <(echo "$expected") <(echo "$actual") || true)"

# Each program and an option its --help gives, which its manual page must hold.
for pair in hekiraplane:record hekiraplane-replay:keys; do
  program=${pair%:*} option=${pair#*:}
  file -b "$work/root/usr/games/$program" | grep -q ', stripped' ||
    fail "usr/games/$program is not stripped: $(file -b "$work/root/usr/games/$program")"
  page=$work/root/usr/share/man/man6/$program.6.gz
  zcat "$page" | grep -q "^\.TH ${program^^} 6 " || fail "$page is no manual page of $program"
  zcat "$page" | grep -qF -- "\\-\\-$option" || fail "$page lacks --$option from $program --help"
done

version=$("$work/root/usr/games/hekiraplane" --version) || fail "the packaged game does not run"
[[ $version == "$(printf 'HekiraPlane 1.0\nCopyright (c) 2026 The HekiraPlane authors\nMIT licence: see LICENSE')" ]] ||
  fail "the packaged game's --version, its name, version and licence, says '$version'"
"$source/tests/scenarios/run" "$work/root/usr/games/hekiraplane-replay" \
  "$source/tests/scenarios/second_game.keys" || fail "the packaged replay tool strays from a scenario"

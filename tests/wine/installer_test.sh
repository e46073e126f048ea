#!/usr/bin/env bash
# The players' installer under Wine: a per-user package (no administrator
# needed) whose install puts the game, the replay tool, the read-me and the
# licences in the user's local application data, a Start-menu shortcut with
# the icon whose target shows the title, and an installed-apps entry with the
# version, the publisher and the licence; a later version with the same
# upgrade code replaces it; the uninstall leaves no file and no registry key.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

msi=$HEKIRA_WINDOWS_BUILD/hekiraplane-1.0-x64.msi
[[ -f $msi ]] || fail "no $msi: build it with make windows"
profile=$(wine cmd /c echo %USERPROFILE% | tr -d '\r')
home=$(wine winepath -u "$profile" | tr -d '\r')
home=${home%/}
folder=$home/AppData/Local/HekiraPlane
menu=$home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
uninstall_keys='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Per user: no elevation asked (word count bit 8), no ALLUSERS.
[[ $(msiinfo suminfo "$msi") =~ Source:\ ([0-9]+) ]] || fail "no summary information in the .msi"
((BASH_REMATCH[1] & 8)) || fail "the .msi asks for an administrator (word count ${BASH_REMATCH[1]})"
msiinfo export "$msi" Property | grep -q '^ALLUSERS' && fail "the .msi installs for all users"

# entries: the installed-apps entries of the game, as "version|publisher|comments" lines.
entries() {
  local key
  for key in $uninstall_keys; do
    wine reg query "$key" /s 2>/dev/null | tr -d '\r' | awk '
      /^HKEY/ { if (name == "HekiraPlane") print version "|" publisher "|" comments; name = "" }
      $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 }
      $1 == "Publisher" { $1 = $2 = ""; publisher = substr($0, 3) }
      $1 == "Comments" { $1 = $2 = ""; comments = substr($0, 3) }
      END { if (name == "HekiraPlane") print version "|" publisher "|" comments }'
  done
}
# leftovers: what of ours is in the prefix: files and folders, registry keys.
leftovers() {
  find "$WINEPREFIX/drive_c" -iname '*hekira*' 2>/dev/null
  wine reg query 'HKCU\Software\HekiraPlane' >/dev/null 2>&1 && echo 'HKCU\Software\HekiraPlane'
  entries
}
installed=
cleanup_install() {
  [[ -n $installed ]] && wine msiexec /x "$installed" /qn >/dev/null 2>&1
  _cleanup
}
trap cleanup_install EXIT

expect_eq "$(leftovers)" "" "what of the game the prefix holds before the install"
installed=$msi
wine msiexec /i "$msi" /qn || fail "msiexec /i failed with status $?"
expect_eq "$(cd "$folder" && find . -type f | sort | paste -sd ' ')" \
  "./LICENSE.txt ./LICENSES/gcc-runtime.txt ./LICENSES/mingw-w64-runtime.txt ./LICENSES/stb.txt ./README.txt ./hekiraplane-replay.exe ./hekiraplane.exe" \
  "the installed files"
expect_eq "$(entries)" \
  "1.0.0|The HekiraPlane authors|Free software under the MIT License (LICENSE.txt in its folder)" \
  "the installed-apps entry"

# The shortcut: its target is the installed game, its icon the game's, and
# it starts the game on its title.
[[ -f $menu/HekiraPlane.lnk ]] || fail "no Start-menu shortcut; the menu holds: $(ls "$menu")"
link=$(wine "$HEKIRA_WINDOWS_BUILD/link_facts.exe" "$menu/HekiraPlane.lnk" | tr -d '\r') ||
  fail "the shortcut cannot be read: $link"
target=$(sed -n 's/^target //p' <<<"$link")
expect_eq "$(wine winepath -u "$target" | tr -d '\r')" \
  "$folder/hekiraplane.exe" "the shortcut's target"
[[ $(sed -n 's/^icon //p' <<<"$link") == *hekiraplane.ico ]] || fail "the shortcut has no icon of ours: $link"
wine "$replay_exe" --seed 1 --ticks 1 --shot "1:$work/title.png" ||
  fail "hekiraplane-replay.exe could not paint the title"
game_start "$wine_bin/wine64" "$target"
id=$(game_window)
window_facts
activate "$id"
wait_until_client_shows "$work/title.png"
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status of the shortcut's game after Esc"

# Version 1.1 of the same package replaces 1.0: one entry, the later version.
# Each version is a product of its own (the build makes its product code from
# the version): 1.1 has another.
later_code=$(tr a-f A-F </proc/sys/kernel/random/uuid)
sed -e 's/Version="1\.0\.0"/Version="1.1.0"/' -e "s/<Product Id=\"[^\"]*\"/<Product Id=\"$later_code\"/" \
  "$HEKIRA_WINDOWS_BUILD/win/hekiraplane.wxs" >"$work/later.wxs"
grep -q "<Product Id=\"$later_code\"" "$work/later.wxs" || fail "no product code to change in the build's hekiraplane.wxs"
(cd "$HEKIRA_WINDOWS_BUILD" && wixl --arch x64 -o "$work/later.msi" "$work/later.wxs") ||
  fail "wixl cannot build version 1.1 from the build's source"
wine msiexec /i "$work/later.msi" /qn || fail "msiexec /i of version 1.1 failed with status $?"
installed=$work/later.msi
expect_eq "$(entries | cut -d'|' -f1 | paste -sd ' ')" "1.1.0" "installed versions after the upgrade"

wine msiexec /x "$installed" /qn || fail "msiexec /x failed with status $?"
installed=
expect_eq "$(leftovers)" "" "what of the game the uninstall leaves"

#!/usr/bin/env bash
# The players' zip holds the game, its read-me, the game's licence and the
# runtime libraries' licence texts and
# nothing else; both programs import only DLLs that every Windows 10 and 11
# has; the game unpacked from the zip runs under Wine and ends with status 0.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

# Part of every Windows 10 and 11 (msvcrt.dll is the system's own C library).
allowed="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll"
for exe in "$game_exe" "$replay_exe"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
  [[ -n $imports ]] || fail "$(basename "$exe"): no import table read"
  for dll in $imports; do
    [[ " $allowed " == *" $dll "* ]] || fail "$(basename "$exe") imports $dll, which not every Windows has"
  done
done

zip=$HEKIRA_WINDOWS_BUILD/hekiraplane-1.0-windows-x86_64.zip
[[ -f $zip ]] || fail "no $zip: build it with make windows"
top=hekiraplane-1.0-windows-x86_64
expect_eq "$(unzip -Z1 "$zip" | grep -v '/$' | sort | paste -sd ' ')" \
  "$top/LICENSE.txt $top/LICENSES/gcc-runtime.txt $top/LICENSES/mingw-w64-runtime.txt $top/LICENSES/stb.txt $top/README.txt $top/hekiraplane.exe" \
  "the zip's files"
unzip -q "$zip" -d "$work/unpacked"
cmp -s "$work/unpacked/$top/LICENSE.txt" "$(dirname "$0")/../../LICENSE" || fail "the zip's LICENSE.txt is not the game's LICENSE"
grep -q 'hekiraplane.exe' "$work/unpacked/$top/README.txt" || fail "the read-me does not say what to start"

game_start "$wine_bin/wine64" "$work/unpacked/$top/hekiraplane.exe"
id=$(game_window)
window_facts
activate "$id"
xdotool keydown Escape
game_wait
xdotool keyup Escape
expect_eq "$game_status" 0 "exit status of the unpacked game after Esc"

#!/usr/bin/env bash
# The players' zip holds the game, the replay tool, its read-me, the game's
# licence and the runtime libraries' licence texts (CR LF line ends) and
# nothing else; both programs carry the icon and version information and
# import only DLLs that every Windows 10 and 11 has; the game unpacked from
# the zip runs under Wine and ends with status 0.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
source "$(dirname "$0")/lib.sh"

# Part of every Windows 10 and 11 (msvcrt.dll is the system's own C library).
allowed="advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll"
for exe in "$game_exe" "$replay_exe"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
  [[ -n $imports ]] || fail "$(basename "$exe"): no import table read"
  for dll in $imports; do
    [[ " $allowed " == *" $dll "* ]] || fail "$(basename "$exe") imports $dll, which not every Windows has"
  done
done

# Both programs carry the plane's icon at every size Windows asks for, and
# their version information, as Windows reads them.
for exe in "$game_exe" "$replay_exe"; do
  name=$(basename "$exe")
  read_facts=$(wine "$HEKIRA_WINDOWS_BUILD/file_facts.exe" "$exe" | tr -d '\r') ||
    fail "$name: its resources cannot be read: $read_facts"
  expect_eq "$(grep -E '^(icon-sizes|icons-loaded|ProductName|ProductVersion|FileVersion|CompanyName|LegalCopyright|OriginalFilename) ' <<<"$read_facts")" \
    "icon-sizes 16 24 32 48 64 128 256
icons-loaded 7 of 7
ProductName HekiraPlane
ProductVersion 1.0
FileVersion 1.0
CompanyName The HekiraPlane authors
LegalCopyright Copyright (c) 2026 The HekiraPlane authors. MIT License.
OriginalFilename $name" "$name's icon and version information"
  grep -q '^FileDescription HekiraPlane' <<<"$read_facts" || fail "$name has no description: $read_facts"
done

zip=$HEKIRA_WINDOWS_BUILD/hekiraplane-1.0-windows-x86_64.zip
[[ -f $zip ]] || fail "no $zip: build it with make windows"
top=hekiraplane-1.0-windows-x86_64
expect_eq "$(unzip -Z1 "$zip" | grep -v '/$' | sort | paste -sd ' ')" \
  "$top/LICENSE.txt $top/LICENSES/gcc-runtime.txt $top/LICENSES/mingw-w64-runtime.txt $top/LICENSES/stb.txt $top/README.txt $top/hekiraplane-replay.exe $top/hekiraplane.exe" \
  "the zip's files"
unzip -q "$zip" -d "$work/unpacked"
cmp -s <(tr -d '\r' <"$work/unpacked/$top/LICENSE.txt") "$(dirname "$0")/../../LICENSE" ||
  fail "the zip's LICENSE.txt is not the game's LICENSE"
grep -q 'hekiraplane.exe' "$work/unpacked/$top/README.txt" || fail "the read-me does not say what to start"
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$work/unpacked/$top/$text")
  crlf=$(grep -c $'\r$' "$work/unpacked/$top/$text" || true)
  expect_eq "$crlf" "$lines" "lines of $text that end in CR LF"
done
# The replay tool from the zip plays a script, as --record writes them.
printf '# replay: --seed 1\n3 down space\n' >"$work/run.keys"
wine "$work/unpacked/$top/hekiraplane-replay.exe" --keys "$work/run.keys" --ticks 5 --trace "$work/zip.trace" ||
  fail "hekiraplane-replay.exe from the zip cannot play a script"
"$HEKIRA_REPLAY" --seed 1 --keys "$work/run.keys" --ticks 5 --trace "$work/linux.trace"
cmp -s "$work/zip.trace" "$work/linux.trace" || fail "the zip's replay tool traces otherwise than the Linux one"

game_start "$wine_bin/wine64" "$work/unpacked/$top/hekiraplane.exe"
esc_ends_game
expect_eq "$game_status" 0 "exit status of the unpacked game after Esc"

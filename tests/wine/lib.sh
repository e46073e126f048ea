# shellcheck shell=bash
# Helpers for the Wine tests. They run inside the run's Wine session (see
# session; HEKIRA_WINE_DIR names its folder) with the Windows build folder
# (HEKIRA_WINDOWS_BUILD) and, for comparisons, the Linux replay tool
# (HEKIRA_REPLAY). Source it after the window tests' lib.sh where windows
# are involved.

wine_bin=/usr/lib/wine
: "${HEKIRA_WINE_DIR:?the Wine session folder}" "${HEKIRA_WINDOWS_BUILD:?the Windows build folder}"
if [[ ! -s $HEKIRA_WINE_DIR/env ]]; then
  echo "FAIL: no Wine session in $HEKIRA_WINE_DIR (the wine.session test starts it)" >&2
  exit 1
fi
# shellcheck source=/dev/null
source "$HEKIRA_WINE_DIR/env"
for exe in hekiraplane.exe hekiraplane-replay.exe; do
  if [[ ! -f $HEKIRA_WINDOWS_BUILD/$exe ]]; then
    echo "FAIL: no $HEKIRA_WINDOWS_BUILD/$exe: build it with make windows" >&2
    exit 1
  fi
done
game_exe=$HEKIRA_WINDOWS_BUILD/hekiraplane.exe
replay_exe=$HEKIRA_WINDOWS_BUILD/hekiraplane-replay.exe

# wine EXE ARGS...: runs a Windows program with the session's Wine.
wine() {
  "$wine_bin/wine64" "$@"
}

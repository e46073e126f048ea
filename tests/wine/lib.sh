# shellcheck shell=bash
# Helpers for the Wine tests. They run inside the run's Wine server (see
# server; HEKIRA_WINE_DIR names its folder) with the Windows build folder
# (HEKIRA_WINDOWS_BUILD) and, for comparisons, the Linux replay tool
# (HEKIRA_REPLAY). Source it after the window tests' lib.sh where windows
# are involved.

wine_bin=/usr/lib/wine
: "${HEKIRA_WINE_DIR:?the Wine server folder}" "${HEKIRA_WINDOWS_BUILD:?the Windows build folder}"
if [[ ! -s $HEKIRA_WINE_DIR/env ]]; then
  echo "FAIL: no Wine server in $HEKIRA_WINE_DIR (the wine.server_start test starts it)" >&2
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

# wine EXE ARGS...: runs a Windows program with the server's Wine. (Start
# the game with game_start "$wine_bin/wine64" EXE, so that the pid it keeps,
# and kills if the test fails, is the game's own process.)
wine() {
  "$wine_bin/wine64" "$@"
}

# window_facts: what Windows says of the game's window (tests/wine/window_facts.cpp),
# into facts[NAME]; fails when there is no window.
declare -A facts
window_facts() {
  local name value
  facts=()
  while read -r name value; do
    facts[$name]=$value
  done < <(wine "$HEKIRA_WINDOWS_BUILD/window_facts.exe" 2>"$work/facts.err" | tr -d '\r') ||
    true
  [[ -n ${facts[client]:-} ]] || fail "no facts of the game's window: $(cat "$work/facts.err")"
}

# client_shot FILE: the window's client area as a PNG, from the screen at
# the origin and size Windows gives (the frame around it is Wine's).
client_shot() {
  read -r x y <<<"${facts[origin]}"
  timeout 20 import -window root -crop "${facts[client]}+$x+$y" +repage "png:$1" ||
    fail "could not take a picture of the screen"
}

# wait_until_client_shows PICTURE / wait_until_client_leaves PICTURE: takes
# pictures of the client area (the last in $work/shown.png) until one equals
# PICTURE, or one differs from it; fails after 10 s.
wait_until_client_shows() {
  local i
  for ((i = 0; i < 100; i++)); do
    client_shot "$work/shown.png"
    same_picture "$work/shown.png" "$1" && return
    sleep 0.1
  done
  fail "the window does not show $(basename "$1"):" \
    "$(compare -metric AE "$work/shown.png" "$1" null: 2>&1) pixels differ (last picture kept: $work/shown.png)"
}
wait_until_client_leaves() {
  local i
  for ((i = 0; i < 100; i++)); do
    client_shot "$work/shown.png"
    same_picture "$work/shown.png" "$1" || return 0
    sleep 0.1
  done
  fail "the window still shows $(basename "$1")"
}

# activate ID: gives the game's window the keyboard the way a player does,
# by a click into it (the game ignores the mouse). Wine does not always make
# a window that only got the X focus its active window.
activate() {
  focus_window "$1"
  read -r x y <<<"${facts[origin]}"
  xdotool mousemove $((x + 320)) $((y + 470)) click 1
}

# esc_ends_game [SECONDS]: waits for the game's window (its id in
# id, its facts in facts), gives it the keyboard, and holds Esc on the title
# until the game has ended, SECONDS at most (10 unless given); game_status is
# then its exit status. (Not in $(...), as game_wait.)
esc_ends_game() {
  id=$(game_window)
  window_facts
  activate "$id"
  xdotool keydown Escape
  game_wait "${1:-10}"
  xdotool keyup Escape
}

# hold KEY: presses KEY for a few ticks (a tap shorter than a tick is lost).
hold() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}

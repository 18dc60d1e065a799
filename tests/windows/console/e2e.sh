#!/bin/bash
# The interactive screens of the Windows build under Wine, driven in tmux beside the Linux
# build on the same game, step by step: the main menu, the reset's question, the settings
# editor, the names editor, the empire editor, Quit; then Ctrl-C at the main menu. At each
# step the screen is compared with the Linux build's (compare_screens.py): the characters
# Wine's console shows in the terminal, and the characters and colours of every cell of
# the console's own buffer, read by read_console.exe.
#
#   tests/windows/console/e2e.sh BUILD_WIN BUILD_LINUX
#
# BUILD_WIN holds qnutils.exe (and read_console.exe, else it is compiled here with
# mingw-w64), BUILD_LINUX the Linux build's qnutils. Exit status: 0 every screen agreed,
# 1 a screen differed or a program did not do what it should (said on standard output),
# 2 wrong arguments or something needed is missing (wine, tmux, python3, a program).
#
# One Wine prefix for the run, in a temporary folder, its wineserver kept for the run
# (wineserver -p) and ended at the end (wineserver -k); tmux sockets of their own.
# Home and End go as the bytes a terminal sends (ESC [ H, ESC [ F): tmux's own key names
# do not reach a program under Wine.
#
# Not shown under Wine (its console cannot): a window resized while the program runs (no
# size event), the window closed (no CTRL_CLOSE_EVENT: the hang-up), Ctrl-Break, and the
# colours as the terminal shows them (Wine's console loses backgrounds on the way).
set -u

usage() { echo "usage: $0 BUILD_WIN BUILD_LINUX" >&2; exit 2; }
missing() { echo "e2e: $*" >&2; exit 2; }
[ $# -eq 2 ] || usage
BUILD_WIN=$(cd "$1" 2>/dev/null && pwd) || missing "no folder $1"
BUILD_LINUX=$(cd "$2" 2>/dev/null && pwd) || missing "no folder $2"
HERE=$(cd "$(dirname "$0")" && pwd)

for tool in wine wineserver tmux python3; do
  command -v "$tool" >/dev/null || missing "$tool is not installed"
done
WIN_EXE=$(find "$BUILD_WIN" -name qnutils.exe -type f -print -quit)
LINUX_EXE=$(find "$BUILD_LINUX" -path '*/qnutils/qnutils' -type f -perm -u+x -print -quit)
[ -n "$WIN_EXE" ] || missing "no qnutils.exe under $BUILD_WIN"
[ -n "$LINUX_EXE" ] || missing "no qnutils/qnutils under $BUILD_LINUX"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qn-console-e2e.XXXXXX")
LINUX_SOCKET="qn-e2e-linux-$$-${WORK##*.}"
WINE_SOCKET="qn-e2e-wine-$$-${WORK##*.}"
# Under scripts/windows.sh --test the run's prefix and server are used (QN_WINE and
# WINEPREFIX set); alone, the script makes a prefix of its own and ends its server.
OWN_PREFIX=1
if [ -n "${QN_WINE:-}" ] && [ -n "${WINEPREFIX:-}" ]; then
  OWN_PREFIX=0
else
  export WINEPREFIX="$WORK/prefix"
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  tmux -L "$LINUX_SOCKET" kill-server 2>/dev/null
  tmux -L "$WINE_SOCKET" kill-server 2>/dev/null
  [ "$OWN_PREFIX" -eq 1 ] && [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

READER=$(find "$BUILD_WIN" -name read_console.exe -type f -print -quit)
if [ -z "$READER" ]; then
  MINGW=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++) ||
    missing "no read_console.exe under $BUILD_WIN and no mingw-w64 to build it"
  READER="$WORK/read_console.exe"
  "$MINGW" -std=c++20 -O1 -static -municode -o "$READER" "$HERE/read_console.cpp" || missing "read_console.exe does not build"
fi

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# The game: a new one made by the Linux build, the same files for both.
mkdir -p "$WORK/game" && "$LINUX_EXE" -C "$WORK/game" reset --yes || missing "the Linux build cannot make a game"
cp -a "$WORK/game" "$WORK/linux-game" && cp -a "$WORK/game" "$WORK/wine-game"

if [ "$OWN_PREFIX" -eq 1 ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -p
fi

ENV="env -u LC_ALL -u LC_CTYPE -u QNUTILS_CHARSET TERM=xterm LANG=C.UTF-8 ESCDELAY=25"
start() {  # socket folder command...
  local socket=$1 dir=$2
  shift 2
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$dir" \
    "$ENV $*; echo QN-EXIT=\$?; sleep 600" \; set-option -g window-size manual \; set-option -g status off
}
start "$LINUX_SOCKET" "$WORK/linux-game" "$LINUX_EXE"
start "$WINE_SOCKET" "$WORK/wine-game" wine "$WIN_EXE"

text() { tmux -L "$1" capture-pane -p; }
# Waits up to 30 s until the screen has TEXT (and lacks GONE, when given), then until it
# stays the same for a moment.
wait_for() {  # socket text [gone]
  local socket=$1 want=$2 gone=${3:-} i last="" now
  for ((i = 0; i < 300; i++)); do
    now=$(text "$socket")
    if [[ "$now" == *"$want"* ]] && { [ -z "$gone" ] || [[ "$now" != *"$gone"* ]]; }; then
      [ "$now" = "$last" ] && return 0
      last=$now
    fi
    sleep 0.1
  done
  echo "waited 30 s for \"$want\"${gone:+ without \"$gone\"} on $socket; the screen then:"
  text "$socket" | sed 's/^/  | /'
  return 1
}

# Keys to both programs: tmux key names, with Home and End as a terminal's bytes; or, after
# -l, text typed as it is.
keys() {  # [-l TEXT: typed as it is]
  local key literal=
  for key in "$@"; do
    case $key in
      Home) for s in "$LINUX_SOCKET" "$WINE_SOCKET"; do tmux -L "$s" send-keys -l $'\e[H'; done ;;
      End) for s in "$LINUX_SOCKET" "$WINE_SOCKET"; do tmux -L "$s" send-keys -l $'\e[F'; done ;;
      -l) literal=1; continue ;;
      *) for s in "$LINUX_SOCKET" "$WINE_SOCKET"; do tmux -L "$s" send-keys ${literal:+-l} "$key"; done ;;
    esac
    sleep 0.05
  done
}
item() {  # the keys that pick item N of a menu wherever its bar stands
  local n=$1 k=(Home) i
  for ((i = 1; i < n; i++)); do k+=(Down); done
  keys "${k[@]}" Enter
}

SHOWN=()
step() {  # name text [gone]: both screens reached, then compared
  local name=$1
  wait_for "$LINUX_SOCKET" "${@:2}" || { fail "$name: the Linux build"; return 1; }
  wait_for "$WINE_SOCKET" "${@:2}" || { fail "$name: the Windows build under Wine"; return 1; }
  tmux -L "$LINUX_SOCKET" capture-pane -p -e -N >"$WORK/linux.txt"
  text "$WINE_SOCKET" >"$WORK/wine.txt"
  rm -f "$WORK/cells.txt"
  local cells="Z:${WORK//\//\\}\\cells.txt"
  wine "$READER" qnutils.exe "$cells" || { fail "$name: the console could not be read"; return 1; }
  if python3 "$HERE/compare_screens.py" "$name" "$WORK/linux.txt" "$WORK/wine.txt" "$WORK/cells.txt"; then
    SHOWN+=("$name")
  else
    fail "$name"
  fi
}

run_session() {
  step "the main menu" "Quenlor Full-Editor" || return
  # The window's title names the game while the program runs.
  if [[ "$(sed -n 51p "$WORK/cells.txt")" == *wine-game* ]]; then
    SHOWN+=("the window's title: the game directory")
  else
    fail "the window's title is \"$(sed -n 51p "$WORK/cells.txt")\", not the game directory"
  fi
  keys Enter
  step "the reset's question" "Reset Quenlor 6? [y/N]" || return
  keys y
  step "the settings editor" "ABORT!" || return
  item 9  # Save & Quit
  step "the main menu after the reset" "Quenlor Full-Editor" "ABORT!" || return
  item 2
  step "the names editor" "Food Name         : Farms" || return
  item 1  # the food market's name, typed with letters of code page 437 beyond ASCII
  wait_for "$LINUX_SOCKET" "Edit Setup Window" >/dev/null && wait_for "$WINE_SOCKET" "Edit Setup Window" >/dev/null
  keys -l "Café Élan"
  step "a name typed with é and É" "Café Élan" || return
  keys Enter
  step "the names editor with the new name" "Food Market Name  : Café Élan" "Edit Setup Window" || return
  item 17  # Quit & Save
  step "the main menu after the names" "Quenlor Full-Editor" "Names Editor" || return
  item 3
  step "the empire editor's menu" "Select Empire" || return
  keys Enter
  step "the empire list" "A-\$COMPUTER\$" || return
  keys Enter
  step "the empire's edit screen" "Choose Edit Item" || return
  item 1
  wait_for "$LINUX_SOCKET" "Select Empire" "Choose Edit Item" >/dev/null && wait_for "$WINE_SOCKET" "Select Empire" "Choose Edit Item" >/dev/null
  keys Down Enter  # End Program
  step "the main menu after the empire editor" "Quenlor Full-Editor" "Select Empire" || return
  keys End Enter  # Quit
  wait_for "$LINUX_SOCKET" "QN-EXIT=" || { fail "Quit: the Linux build did not end"; return; }
  wait_for "$WINE_SOCKET" "QN-EXIT=" || { fail "Quit: the Windows build did not end"; return; }
  local linux wine
  linux=$(text "$LINUX_SOCKET" | grep -o 'QN-EXIT=[0-9]*')
  wine=$(text "$WINE_SOCKET" | grep -o 'QN-EXIT=[0-9]*')
  if [ "$linux" = "QN-EXIT=0" ] && [ "$wine" = "QN-EXIT=0" ]; then
    SHOWN+=("Quit (exit status 0 on both)")
  else
    fail "Quit: exit status $linux on Linux, $wine under Wine"
  fi
  # The typed name went into the names file as the same CP437 bytes.
  if cmp -s "$WORK/linux-game/QN6REG.DAT" "$WORK/wine-game/QN6REG.DAT" &&
    LC_ALL=C grep -q $'Caf\x82 \x90lan' "$WORK/wine-game/QN6REG.DAT"; then
    SHOWN+=("the names file with the typed name, byte for byte")
  else
    fail "the names file differs from the Linux build's, or lacks \"Café Élan\" in CP437"
  fi
  # The console given back: the screen the program drew is gone with its buffer.
  if text "$WINE_SOCKET" | grep -q "Quenlor"; then
    fail "Quit: the program's screen is still in the console"
  fi
}
run_session

# Ctrl-C at the main menu ends the program as the interrupt (128 + SIGINT's 2).
tmux -L "$WINE_SOCKET" kill-server 2>/dev/null
sleep 0.2
start "$WINE_SOCKET" "$WORK/wine-game" wine "$WIN_EXE"
if wait_for "$WINE_SOCKET" "Quenlor Full-Editor" >/dev/null; then
  tmux -L "$WINE_SOCKET" send-keys C-c
  if wait_for "$WINE_SOCKET" "QN-EXIT=" >/dev/null && text "$WINE_SOCKET" | grep -q "QN-EXIT=130"; then
    SHOWN+=("Ctrl-C at the main menu (exit status 130, the console given back)")
  else
    fail "Ctrl-C: $(text "$WINE_SOCKET" | grep -o 'QN-EXIT=[0-9]*' || echo 'the program did not end')"
  fi
else
  fail "Ctrl-C: the main menu did not show"
fi

echo "Shown under Wine, the same as the Linux build:"
printf '  %s\n' "${SHOWN[@]}"
echo "Not shown under Wine (its console cannot): a live resize, the window closed (hang-up), Ctrl-Break, the colours in the terminal."
exit $FAILED

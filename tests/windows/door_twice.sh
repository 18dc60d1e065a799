#!/usr/bin/env bash
# kvdoor-door.exe under Wine: two callers at once, one let in and one turned away with the
# door's message and exit code 75; the next caller let in once the game has ended; a game
# that outlives its time ended by the door; a door killed as a BBS would kill it taking
# its game with it and keeping no one out.
#
#   tests/windows/door_twice.sh WINDOWS-BUILD-FOLDER
#
# The folder is a Windows build or an unpacked ZIP: kvdoor.exe and kvdoor-door.exe are
# found in it by name and copied side by side, as the ZIP installs them, so the door finds
# KVDOOR beside itself. The game is a small stand-in (door_stand_in.c), compiled here
# with mingw-w64. Under scripts/windows.sh --test the run's prefix and server are used
# (WINEPREFIX and QN_WINE set); alone, a prefix of its own is made and its server ended.
# Exit code: 0 every check passed, 1 a check failed, 2 the test could not run (no Wine,
# no compiler, no programs in the folder).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
say() { echo "windows door_twice: $*"; }
cannot() {
  say "cannot run: $*"
  exit 2
}

[ $# -eq 1 ] && [ -d "$1" ] || cannot "usage: tests/windows/door_twice.sh WINDOWS-BUILD-FOLDER"
build=$(cd "$1" && pwd)
door_exe=$(find "$build" -name kvdoor-door.exe -type f | head -n 1)
kvdoor_exe=$(find "$build" -name kvdoor.exe -type f | head -n 1)
[ -n "$door_exe" ] && [ -n "$kvdoor_exe" ] || cannot "no kvdoor-door.exe and kvdoor.exe in $build"
compiler=$(command -v x86_64-w64-mingw32-gcc-posix || command -v x86_64-w64-mingw32-gcc || true)
[ -n "$compiler" ] || cannot "no mingw-w64 C compiler (Debian package gcc-mingw-w64-x86-64-posix)"

tmp=$(mktemp -d)
own_server=0
if [ -z "${QN_WINE:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  QN_WINE=$(command -v wine64 || command -v wine || true)
  [ -x /usr/lib/wine/wine64 ] && QN_WINE=/usr/lib/wine/wine64
  [ -n "$QN_WINE" ] || cannot "no Wine (Debian package wine64)"
  export WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  own_server=1
fi
pids=()
finish() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [ -z "${socket:-}" ] || tmux -L "$socket" kill-server 2>/dev/null
  [ "$own_server" -eq 0 ] || wineserver -k 2>/dev/null
  rm -rf "$tmp"
}
trap finish EXIT
if [ "$own_server" -eq 1 ]; then
  say "making a Wine prefix"
  wineserver -p
  "$QN_WINE" cmd /c exit >/dev/null 2>&1 || cannot "Wine does not start a program"
fi

failures=0
check() {  # check WHAT COMMAND...: the command's success is the check's
  local what=$1
  shift
  if "$@"; then
    say "ok: $what"
  else
    say "FAILED: $what"
    failures=$((failures + 1))
  fi
}
winpath() { local p=$1; echo "Z:${p//\//\\}"; }

# --- the game directory, two nodes, and the programs ----------------------------------
bin=$tmp/bin
game=$tmp/game
stand_in_dir="$tmp/stand in"
mkdir -p "$bin" "$game" "$stand_in_dir"
cp "$door_exe" "$kvdoor_exe" "$bin/"
"$compiler" -O1 -static -o "$stand_in_dir/game.exe" "$here/door_stand_in.c" || cannot "the stand-in game does not build"
stand_in=$(winpath "$stand_in_dir/game.exe")
names=("" "ADA LOVELACE" "BOB BYRON")
for n in 1 2; do
  { echo "DOOR$n.SYS"; tail -n +2 "$here/../../kvdoor/presets/DOORSYS.KV"; } >"$game/NODE$n.KV"
  # DOOR.SYS: COM1:, 38400 baud, the caller's name on line 10, 60 minutes, ANSI, 24 lines.
  lines=()
  for i in $(seq 1 52); do lines[i]=0; done
  lines[1]=COM1:
  lines[2]=38400
  lines[10]=${names[n]}
  lines[19]=60
  lines[20]=GR
  lines[21]=24
  for i in $(seq 1 52); do printf '%s\r\n' "${lines[i]}"; done >"$game/DOOR$n.SYS"
done

# What KVDOOR alone makes of each node's drop file: what each caller's game must read.
for n in 1 2; do
  mkdir -p "$tmp/alone$n"
  cp "$game/NODE$n.KV" "$game/DOOR$n.SYS" "$tmp/alone$n/"
  (cd "$tmp/alone$n" && "$QN_WINE" "$bin/kvdoor.exe" -f "NODE$n.KV" </dev/null >/dev/null 2>&1)
  [ -s "$tmp/alone$n/DOORFILE.KV" ] || cannot "kvdoor.exe alone makes no DOORFILE.KV for node $n"
done

# door NODE [OPTION...]: the door of that node in the background, in the game directory,
# its output in $tmp/NODE.out and .err, its exit code in $tmp/NODE.code once it ends;
# the game is the stand-in, given arguments that need quoting.
door() {
  local n=$1
  shift
  rm -f "$tmp/$n.code"
  (
    cd "$game" || exit 2
    status=0
    "$QN_WINE" "$bin/kvdoor-door.exe" -n "$n" -l door.log "$@" "NODE$n.KV" "$stand_in" "$n" 'two words' 'say "hi"' \
      'C:\ends in\' </dev/null >"$tmp/$n.out" 2>"$tmp/$n.err" || status=$?
    echo "$status" >"$tmp/$n.code"
  ) 2>/dev/null &
  pids+=($!)
  last=$!
}
# await FILE [SECONDS]: waits for the file to be there; false when it never came.
await() {
  local i
  for ((i = 0; i < ${2:-60} * 10; i++)); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
code() { cat "$tmp/$1.code" 2>/dev/null; }
logged() { grep -qF -- "$1" "$game/door.log"; }
same() { cmp -s "$1" "$2"; }

# --- two callers at once ----------------------------------------------------------------
say "two callers at the same moment"
door 1
door 2
refused=""
for ((i = 0; i < 600; i++)); do
  for n in 1 2; do [ -e "$tmp/$n.code" ] && refused=$n; done
  [ -z "$refused" ] || break
  sleep 0.1
done
[ -n "$refused" ] || {
  say "FAILED: neither door ended within 60 s"
  exit 1
}
player=$((3 - refused))
say "node $player let in, node $refused turned away"
check "the caller turned away gets exit code 75" [ "$(code "$refused")" = 75 ]
check "the caller turned away reads the message, CR LF ended" \
  same "$tmp/$refused.out" <(printf 'The game is in use by another caller. Please try again in a few minutes.\r\n')
check "nothing on the turned-away door's standard error" [ ! -s "$tmp/$refused.err" ]
check "the turned-away caller never started the game" [ ! -e "$game/$refused.start" ]
check "the player's game starts" await "$game/$player.start"
sleep 0.3
check "the player's game read the player's DOORFILE.KV" same "$game/$player.start" "$tmp/alone$player/DOORFILE.KV"
check "DOORFILE.KV is still the player's while they play" same "$game/DOORFILE.KV" "$tmp/alone$player/DOORFILE.KV"
check "the log names the caller let in" logged "let in ${names[player]} on node $player"
check "the log names the caller turned away and who was in the game" \
  logged "turned away ${names[refused]} on node $refused: a caller is in the game: ${names[player]} on node $player"
# The turned-away caller on a console: the message stays until a key, not the whole eight
# seconds, and not a moment less.
if command -v tmux >/dev/null; then
  socket=qn-door-twice-$$-$RANDOM
  tmux -L "$socket" new-session -d -x 80 -y 25 \
    "cd '$game' && '$QN_WINE' '$bin/kvdoor-door.exe' -n $refused -l door.log NODE$refused.KV cmd /c exit; echo \$? >'$tmp/console.code'"
  shown=0
  for ((i = 0; i < 300; i++)); do
    tmux -L "$socket" capture-pane -p 2>/dev/null | grep -qF "The game is in use by another caller." && shown=1 && break
    sleep 0.1
  done
  check "on a console the turned-away caller reads the message" [ "$shown" = 1 ]
  sleep 1
  check "the message waits for a key" [ ! -e "$tmp/console.code" ]
  tmux -L "$socket" send-keys x
  check "a key ends the wait" await "$tmp/console.code" 5
  check "the console's door ends with exit code 75" [ "$(cat "$tmp/console.code" 2>/dev/null)" = 75 ]
  tmux -L "$socket" kill-server 2>/dev/null
else
  say "SKIPPED: the turned-away caller on a console (no tmux); it did not run"
fi
touch "$game/GO"
check "the player's door ends" await "$tmp/$player.code" 30
check "the player's door gives the game's exit code (7)" [ "$(code "$player")" = 7 ]
check "the game read the player's DOORFILE.KV to the end" same "$game/$player.end" "$tmp/alone$player/DOORFILE.KV"
check "the game got its arguments whole" \
  same "$game/$player.args" <(printf '%s\n' 'two words' 'say "hi"' 'C:\ends in\')
check "the player's door said nothing to the caller" [ ! -s "$tmp/$player.out" ]

# --- the next caller ----------------------------------------------------------------------
say "the caller turned away tries again"
door "$refused"
check "the door ends" await "$tmp/$refused.code" 60
check "the caller is let in and plays (exit code 7)" [ "$(code "$refused")" = 7 ]
check "their game read their own DOORFILE.KV" same "$game/$refused.start" "$tmp/alone$refused/DOORFILE.KV"

# --- a game past its time -----------------------------------------------------------------
say "a game that outlives its time (-t 0 -m 1)"
rm -f "$game/GO" "$game/1.start" "$game/1.end" "$game/1.break"
door 1 -t 0 -m 1
check "the game starts" await "$game/1.start"
check "the door ends the game (within 1 s + 10 s grace + the job's end)" await "$tmp/1.code" 40
check "the log says the time was up" logged "the caller's time is up: ending the game of ${names[1]} on node 1"
check "the log says what the door sent first" logged "sent CTRL_BREAK_EVENT and WM_CLOSE to the game"
if [ -e "$game/1.break" ]; then
  check "the game took the Ctrl-Break and ended as it chose (exit code 3)" [ "$(code 1)" = 3 ]
else
  say "note: the game never saw the Ctrl-Break (Wine's consoles; see docs/windows.md)"
  check "the door ended the game's job (exit code 137)" [ "$(code 1)" = 137 ]
  check "the log says the job was ended" logged "ended the game's job (TerminateJobObject)"
fi
check "the game never reached its end" [ ! -e "$game/1.end" ]

# --- a door killed as a BBS kills it --------------------------------------------------------
say "a door killed while its caller plays"
rm -f "$game/2.start" "$game/2.end"
door 2
killed=$last
check "the game starts" await "$game/2.start"
# The subshell's child is the door's Wine process; the subshell itself only waits for it.
door_process=$(pgrep -P "$killed" | head -n 1)
[ -n "$door_process" ] && kill -9 "$door_process"
await "$tmp/2.code" 30 >/dev/null
sleep 1
touch "$game/GO"
door 1
check "the next caller's door ends" await "$tmp/1.code" 60
check "the next caller is let in at once: the killed door's lock was let go (exit code 7)" [ "$(code 1)" = 7 ]
check "the killed door's game ended with it (never reached its end)" [ ! -e "$game/2.end" ]

if [ "$failures" -gt 0 ]; then
  say "$failures check(s) FAILED; the door's log:"
  sed 's/^/    /' "$game/door.log"
  exit 1
fi
say "every check passed"

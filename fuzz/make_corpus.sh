#!/usr/bin/env bash
# Makes the starting corpora of fuzz/corpus/ from this project's own files: KVDOOR's ready
# setup files with drop files in their public layouts, and a game as `qnutils reset`
# leaves it with two players put in. The corpora are committed; run this only to remake them.
# Needs a built qnutils (QNUTILS=path, default build/qnutils/qnutils).
set -euo pipefail
cd "$(dirname "$0")/.."
qnutils=${QNUTILS:-build/qnutils/qnutils}
out=fuzz/corpus
sep=$'\n%%\n'
crlf() { local line; for line in "$@"; do printf '%s\r\n' "$line"; done; }
sample() { mkdir -p "$out/$1"; cat >"$out/$1/$2"; }

# KVDOOR: arguments, then files (name line, bytes); see fuzz/kvdoor_run.cpp.
door_sys=$(crlf COM2: 19200 8 1 38400 Y N Y Y "ARNOLD QUIBBLE" "SPRINGFIELD, OR" 541-555-0123 541-555-0199 \
  CHEESE 110 42 03/14/24 2700 45 GR 24 N 1,2,3 1 12/31/99 17 Z 3 12 1024 4096)
dorinfo=$(crlf "THE QUENLOR BBS" JANE SYSOP COM1 "19200 BAUD,N,8,1" 0 ARNOLD QUIBBLE "SPRINGFIELD, OR" 1 110 45 -1)
pcboard=$(printf '%-10s%-4s%-27s%-16s1%-70s' "" 2400 "  JOHN DOE" "" "")
{ printf '%s' "$sep"; printf 'SETUP.KV\n'; cat kvdoor/presets/DOORSYS.KV; printf '%s' "$sep"
  printf 'DOOR.SYS\n%s\r\n' "$door_sys"; } | sample kvdoor_run door_sys
{ printf -- '-f\nNODE2.KV%s' "$sep"; printf 'NODE2.KV\n'; sed 's/^DORINFO1.DEF/node2\\dorinfo1.def/' kvdoor/presets/DORINFO1.KV
  printf '%sNODE2/DORINFO1.DEF\n%s\r\n' "$sep" "$dorinfo"; } | sample kvdoor_run dorinfo_f
{ printf 'PCBOARD2\n2%sSETUP.KV\nPCBOARD.SYS\r\n%sPCBOARD.SYS\n%s' "$sep" "$sep" "$pcboard"; } | sample kvdoor_run pcboard
{ printf 'gtuser\n1%ssetup.kv\nGTUSER.DAT\r\n%sGTUSER.DAT\n12\r\nJOHN\r\nDOE\r\nx\r\n14400/ARQ\r\n\x1a' "$sep" "$sep"; } |
  sample kvdoor_run gtuser
{ printf 'x\n%sSETUP.KV\nDOOR.SYS\r\n5\r\n0\r\n0\r\n0\r\n0\r\n2\r\n1\r\n0\r\n%sDOOR.SYS\nLOCAL\r\n2\r\n%sDOORFILE.KV\nold\r\n' \
  "$sep" "$sep" "$sep"; printf '%sSUB/' "$sep"; } | sample kvdoor_run old_door_file
printf 'help' | sample kvdoor_run help

# The key decoder: character set, escape delay, four bytes for the pieces, then keys.
printf '\x00\x31\x01\x02\x03\x04\x1b[A\x1b[1;5B\x1bOP\x1b[[A\r\nab\xe2\x96\x91\x1b[5~\x1b[K\x1b' | sample key_decoder utf8_keys
printf '\x01\x31\x05\x06\x07\x08\xb0\xdb\x1b[21~\x1b[<0;1;2M\x1bx\r\x00\x7f' | sample key_decoder cp437_keys

# Number input: typed lines.
printf '  +42' | sample number_input decimal
printf -- '-$80000000' | sample number_input hex

# Six-byte reals: two of them, a double and a long integer (see fuzz/real48.cpp).
printf '\x8c\x00\x00\x00\xd4\x0c\x7b\x71\x3d\x0a\xd7\x23\x00\x00\x00\x00\x00\x00\xf0\x3f\xff\xff\xff\x7f' |
  sample real48 stamps

# The game: the entry to pick, then QN6REG.DAT, GAMESET.QN and EMPIRES.QN.
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
"$qnutils" -C "$game" reset --yes >/dev/null
put() { printf "$3" | dd of="$game/$1" bs=1 seek="$2" conv=notrunc status=none; }
# Slots B and C in use: user name, empire name (counted strings at 0 and 31), player id at 62.
put EMPIRES.QN $((1134 + 0)) '\x05ALICE'
put EMPIRES.QN $((1134 + 31)) '\x06Aurora'
put EMPIRES.QN $((1134 + 62)) '\x07\x00\x00\x00'
put EMPIRES.QN $((2268 + 0)) '\x03BOB'
put EMPIRES.QN $((2268 + 31)) '\x05Borea'
put EMPIRES.QN $((2268 + 62)) '\x09\x00\x00\x00'
for entry in 0 2; do
  { printf "\\x0$entry"; for f in QN6REG.DAT GAMESET.QN EMPIRES.QN; do printf '%s' "$sep"; cat "$game/$f"; done; } |
    sample game_files "reset_game_$entry"
done
{ printf '\x01%s' "$sep"; cat "$game/QN6REG.DAT"; } | sample game_files names_only

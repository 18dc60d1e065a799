#!/usr/bin/env bash
# A reset under Wine ended by TerminateProcess before each of its file calls in turn
# (killed_reset.exe, built with the Windows tests), then `check` and the next run
# (qnutils.exe hold, which finishes an unfinished change first): the game is the old one
# or the new one, whole, never a mix; `check` names an unfinished change exactly when
# its note is there; no note is left after the next run. Staged copies of a run killed
# before its note are left for the next rewrite of their file to remove, and are not
# judged. Environment: tests/windows/compare_lib.sh.
. "$(dirname "$0")/compare_lib.sh"
root=$QN_WORK/killed-resets
rm -rf "$root"
mkdir -p "$root/old"
"$QN_LINUX/demo/qnutils-demo-game" "$root/old" >/dev/null
killer=$QN_WIN_BUILD/tests/windows/killed_reset.exe
# The files that change together.
together=(EMPIRES.QN GAMESET.QN EVENTS.QN EVENTS2.QN MESSAGES.QN REPORTS.QN)

# The programs run in $root on names relative to it, as a sysop's would on a game folder.
cd "$root" || exit 1
cp -a old new
calls=$(windows "$killer" new -1 | tr -d '\r')
if ! [[ $calls =~ ^[0-9]+$ ]] || [ "$calls" -eq 0 ]; then
  fail "clean reset" "killed_reset.exe gave no count of file calls (\"$calls\")"
  finish
fi
say "a whole reset makes $calls file calls; killed before each in turn"

# same_file A B: both missing, or the same bytes.
same_file() { { [ ! -e "$1" ] && [ ! -e "$2" ]; } || cmp -s "$1" "$2"; }

noted=0
for ((kill = 0; kill < calls; kill++)); do
  game=$root/killed
  rm -rf "$game"
  cp -a "$root/old" "$game"
  status=0
  windows "$killer" killed "$kill" >/dev/null 2>&1 || status=$?
  what="killed before call $((kill + 1)) of $calls"
  [ "$status" -eq 9 ] || { fail "$what" "exit code $status, not 9 (TerminateProcess)"; continue; }
  note=0
  [ ! -e "$game/QNCHANGE.JNL" ] || { note=1; noted=$((noted + 1)); }
  checked=$(windows qnutils.exe -C killed check 2>&1 | tr -d '\r' || true)
  named=0
  [[ $checked != *"QNCHANGE.JNL: an unfinished change of "* ]] || named=1
  [ "$named" -eq "$note" ] || fail "$what" "check named an unfinished change: $named, a note was there: $note"
  windows qnutils.exe -C killed hold -- kvdoor --version >/dev/null 2>&1 ||
    fail "$what" "the next run failed"
  [ ! -e "$game/QNCHANGE.JNL" ] || fail "$what" "the next run left the change note"
  all_old=1 all_new=1
  for file in "${together[@]}"; do
    same_file "$game/$file" "$root/old/$file" || all_old=0
    same_file "$game/$file" "$root/new/$file" || all_new=0
  done
  [ "$all_old" -eq 1 ] || [ "$all_new" -eq 1 ] || fail "$what" "the game is neither the old one nor the new one"
  if ! same_file "$game/QN6REG.DAT" "$root/old/QN6REG.DAT" && ! same_file "$game/QN6REG.DAT" "$root/new/QN6REG.DAT"; then
    fail "$what" "QN6REG.DAT is neither the old one nor the new one"
  fi
done
[ "$noted" -gt 0 ] || fail "killed resets" "no kill fell within the change (no change note was ever left)"
[ "$different" -gt 0 ] || { same=$((same + 1)); say "identical: $calls killed resets ($noted with an unfinished change) left the old game or the new one"; }
finish

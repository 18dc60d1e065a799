#!/usr/bin/env bash
# The maintenance subcommands of qnutils.exe under Wine against the Linux build's, one after
# the other on the same game (the demo game), each side on a copy of its own, with the same
# fixed clock: after each step the same game files, standard output, standard error and
# exit code. The change log and the backups' lists name the account and the time of each
# change: those two fields are left out of the comparison.
# Environment: tests/windows/compare_lib.sh.
. "$(dirname "$0")/compare_lib.sh"
root=$QN_WORK/subcommands
rm -rf "$root"
mkdir -p "$root/linux/game" "$root/windows/game"
"$QN_LINUX/demo/qnutils-demo-game" "$root/linux/game" >/dev/null
cp -a "$root/linux/game/." "$root/windows/game"

# The account and the time in a change log line or a backup's list: "YYYY-MM-DD hh:mm:ss
# +hhmm ACCOUNT ..." and "... by ACCOUNT".
mask() {
  sed -E -e 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} [+-][0-9]{4} [^ ]+ /TIME ACCOUNT /' \
    -e 's/ by [^ ]+$/ by ACCOUNT/' "$1" >"$1.masked"
  mv "$1.masked" "$1"
}

# step NAME ARG...: `qnutils -C game ARG...` on both sides, then the files and the output.
step() {
  local name=$1 side
  shift
  for side in linux windows; do
    local out=$root/$side/steps/$name
    if [ "$side" = linux ]; then
      (cd "$root/$side" && capture "$out" linux "$QN_LINUX/qnutils/qnutils" -C game "$@")
    else
      (cd "$root/$side" && capture "$out" windows qnutils.exe -C game "$@")
    fi
    cp -a "$root/$side/game" "$out/game"
    # The game lock's folder and its note are the door's business, not the game's.
    rm -rf "$out/game/KVDOOR.LCK"
    [ ! -f "$out/game/CHANGES.LOG" ] || mask "$out/game/CHANGES.LOG"
    for list in "$out"/game/BACKUPS/*/BACKUP.LST; do [ ! -f "$list" ] || mask "$list"; done
  done
  mask "$root/linux/steps/$name/stdout"
  mask "$root/windows/steps/$name/stdout"
  compare "$name" "$root/linux/steps/$name" "$root/windows/steps/$name"
}

step reset reset --yes -v
step set set turns_per_day=7 bank_interest=12 -v
# A command run while the game is held: KVDOOR, found by its name (tests/windows/compare_lib.sh).
step hold hold -- kvdoor --version
step settings settings
step empires-json empires --json
step bulletin-html bulletin --html
step check check
step backups backups
CLOCK="1996-03-02 07:30:00"
step restore restore 19960301-060000 -v
step log log
step check-after check
finish

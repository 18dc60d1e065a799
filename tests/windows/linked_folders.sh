#!/usr/bin/env bash
# A folder of the game directory that is a link to a folder elsewhere (a Unix symbolic
# link, which Wine shows a Windows program as a reparse point: Wine cannot make a Windows
# link itself) is refused under Wine as on Linux: the same exit code, nothing written
# through the link, the game's files unchanged. Both messages are shown; their wording
# may name the link the way each system does.
# Environment: tests/windows/compare_lib.sh.
. "$(dirname "$0")/compare_lib.sh"
root=$QN_WORK/linked-folders
rm -rf "$root"
mkdir -p "$root/demo"
"$QN_LINUX/demo/qnutils-demo-game" "$root/demo" >/dev/null

# refused NAME FOLDER ARG...: FOLDER of the game a link to an empty folder beside it, then
# `qnutils -C game ARG...` on each side.
refused() {
  local name=$1 folder=$2 side
  shift 2
  for side in linux windows; do
    local at=$root/$name/$side
    mkdir -p "$at/elsewhere"
    cp -a "$root/demo" "$at/game"
    ln -s ../elsewhere "$at/game/$folder"
    if [ "$side" = linux ]; then
      (cd "$at" && capture "$at/result" linux "$QN_LINUX/qnutils/qnutils" -C game "$@")
    else
      (cd "$at" && capture "$at/result" windows qnutils.exe -C game "$@")
    fi
    if [ -n "$(ls -A "$at/elsewhere")" ]; then fail "$name ($side)" "written through the link: $(ls -A "$at/elsewhere")"; fi
    [ -L "$at/game/$folder" ] || fail "$name ($side)" "the link $folder is gone"
    rm "$at/game/$folder"
    # The change log says what was refused, and the game lock's folder stays: neither is a game file.
    diff -r -x CHANGES.LOG -x KVDOOR.LCK "$root/demo" "$at/game" >/dev/null || fail "$name ($side)" "the game's files changed"
    say "$name, $side: exit $(cat "$at/result/exit-code"): $(head -n 1 "$at/result/stderr")"
  done
  local linux_code windows_code
  linux_code=$(cat "$root/$name/linux/result/exit-code")
  windows_code=$(cat "$root/$name/windows/result/exit-code")
  [ "$linux_code" -ne 0 ] || fail "$name" "the Linux build did not refuse the link"
  if [ "$windows_code" = "$linux_code" ]; then
    same=$((same + 1))
    say "identical: $name (refused, exit $windows_code)"
  else
    fail "$name" "exit code $windows_code under Wine, $linux_code on Linux"
  fi
}

refused backups-link-reset BACKUPS reset --yes
refused backups-link-list BACKUPS backups
refused lock-link-set KVDOOR.LCK set turns_per_day=7
finish

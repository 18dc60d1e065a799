#!/usr/bin/env bash
# Each program of the ZIP, copied alone into an empty folder, starts under Wine with no
# other file (no DLL of its compiler beside it) and says what the Linux build says:
# --version for QNUTILS and KVDOOR. The door launcher's help speaks of Windows: it must
# start and give it, with exit code 0.
# Environment: tests/windows/compare_lib.sh.
. "$(dirname "$0")/compare_lib.sh"
root=$QN_WORK/zip-alone
rm -rf "$root"
# alone NAME ARGUMENT [LINUX_PROGRAM]
alone() {
  local name=$1 argument=$2 linux_program=${3:-}
  mkdir -p "$root/$name/folder"
  cp "$QN_ZIP_DIR/$name.exe" "$root/$name/folder/"
  (cd "$root/$name/folder" && capture "$root/$name/windows" windows "$root/$name/folder/$name.exe" "$argument")
  if [ -n "$linux_program" ]; then
    (cd "$root/$name" && capture "$root/$name/linux" linux "$linux_program" "$argument")
    compare "$name.exe $argument, alone in a folder" "$root/$name/linux" "$root/$name/windows"
  elif [ "$(cat "$root/$name/windows/exit-code")" = 0 ] && [ -s "$root/$name/windows/stdout" ]; then
    same=$((same + 1))
    say "identical: $name.exe $argument, alone in a folder: exit 0, $(wc -l <"$root/$name/windows/stdout") lines"
  else
    fail "$name.exe $argument, alone in a folder" "exit $(cat "$root/$name/windows/exit-code"): $(head -n 3 "$root/$name/windows/stderr")"
  fi
}
alone qnutils --version "$QN_LINUX/qnutils/qnutils"
alone kvdoor --version "$QN_LINUX/kvdoor/kvdoor"
if [ -f "$QN_ZIP_DIR/kvdoor-door.exe" ]; then
  alone kvdoor-door --help
else
  say "kvdoor-door.exe: not in the ZIP (the door launcher was not built for Windows)"
fi
finish

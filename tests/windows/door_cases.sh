#!/usr/bin/env bash
# Every KVDOOR case of the Linux tests (the drop files of each BBS kind, the setup files,
# the DOS names, the runs that fail) run again by kvdoor.exe under Wine: the same
# DOORFILE.KV byte for byte, the same output and exit code. The Linux kvdoor_tests keep
# each case with what the Linux program gave (QN_KEEP_CASES, tests/kvdoor/kvdoor_cases.cpp).
# Environment: tests/windows/compare_lib.sh.
. "$(dirname "$0")/compare_lib.sh"
kept=$QN_WORK/door-cases
rm -rf "$kept"
mkdir -p "$kept"
QN_KEEP_CASES=$kept "$QN_LINUX/tests/kvdoor/kvdoor_tests" --gtest_filter='Kvdoor/*' >"$QN_WORK/door-cases.log" 2>&1 ||
  { cat "$QN_WORK/door-cases.log"; fail "door cases" "the Linux build's cases failed"; }
cases=0
quiet_same=1
for case in "$kept"/*/; do
  case=${case%/}
  name=$(basename "$case")
  cases=$((cases + 1))
  mapfile -t args <"$case/args"
  # The Linux run's results and the Windows run's, in the same form.
  mkdir -p "$case/linux" "$case/windows"
  cp "$case/stdout" "$case/linux/stdout"
  cp "$case/exit-code" "$case/linux/exit-code"
  [ ! -f "$case/DOORFILE.KV" ] || cp "$case/DOORFILE.KV" "$case/linux/DOORFILE.KV"
  cp -a "$case/in" "$case/run"
  (cd "$case/run" && capture "$case/windows" windows kvdoor.exe "${args[@]}")
  rm -f "$case/windows/stderr"
  # The door file is compared where the Linux run left a file of that name.
  [ ! -f "$case/linux/DOORFILE.KV" ] || cp "$case/run/DOORFILE.KV" "$case/windows/DOORFILE.KV" 2>/dev/null || true
  compare "$name" "$case/linux" "$case/windows"
done
say "$cases cases"
[ "$cases" -gt 0 ] || fail "door cases" "the Linux tests kept no case"
finish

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
left_out=()
quiet_same=1
for case in "$kept"/*/; do
  case=${case%/}
  name=$(basename "$case")
  cases=$((cases + 1))
  # A Windows command line is UTF-16: a byte that is not part of UTF-8, which a Unix one
  # can hold, has no Windows form (Wine hands it on as U+FFFD). Such a case is left out,
  # and said so; the check after the loop gives the Windows form of what it shows.
  if ! iconv -f UTF-8 -t UTF-8 <"$case/args" >/dev/null 2>&1; then
    left_out+=("$name")
    continue
  fi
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
say "$cases cases${left_out[*]:+; left out (an argument that is not UTF-8): ${left_out[*]}}"

# The terminal's escape ESC and the C1 control CSI (U+009B) in a name a caller's command
# line gives are shown escaped, as the Linux build shows ESC and a CSI byte.
check=$QN_WORK/door-cases-escape
mkdir -p "$check/run"
(cd "$check/run" && capture "$check" windows kvdoor.exe -f $'N\x1B[2J\xC2\x9B1\xC3\xA9.KV')
shown=$'N\\x1B[2J\\xC2\\x9B1\xC3\xA9.KV'
if grep -qxF "File not found:  $shown." "$check/stdout" && grep -qF "setup file $shown:" "$check/stderr" &&
  [ "$(cat "$check/exit-code")" = 1 ]; then
  same=$((same + 1))
else
  fail "a CSI in a name" "$(cat "$check/stdout" "$check/stderr" | od -c | head -n 12)"
fi
[ "$cases" -gt 0 ] || fail "door cases" "the Linux tests kept no case"
finish

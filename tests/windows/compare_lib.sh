# shellcheck shell=bash
# Sourced by the comparisons of tests/windows/: the Windows programs under Wine beside the
# Linux build, on the same files. scripts/windows.sh sets, before it runs them:
#   QN_WINE       Wine's 64-bit loader; WINEPREFIX (the run's own prefix, its server kept
#                 running for the run), WINEDEBUG, WINEDLLOVERRIDES
#   QN_ZIP_DIR    the programs as the ZIP holds them (qnutils.exe, kvdoor.exe...)
#   QN_LINUX      the Linux build (qnutils/qnutils, kvdoor/kvdoor, tests/kvdoor/kvdoor_tests)
#   QN_WIN_BUILD  the Windows build (its test programs)
#   QN_FAKETIME   libfaketime, which fixes the clock of both builds' programs (it reaches a
#                 Windows program through Wine's loader as it does a Linux one)
#   QN_WORK       a folder of the run's own
# Each comparison says "identical: NAME" or "DIFFERENT: NAME" with the difference, and
# exits 1 when anything differed.
set -euo pipefail
same=0
different=0
say() { echo "windows $(basename "$0" .sh): $*"; }

# With a fixed clock (CLOCK="YYYY-MM-DD hh:mm:ss", UTC): `linux PROGRAM ARG...` and
# `windows PROGRAM.exe ARG...` (the ZIP's programs by name, others by path), each in the
# current folder, standard input empty.
CLOCK="1996-03-01 06:00:00"
clocked() { env TZ=UTC FAKETIME="$CLOCK" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$QN_FAKETIME" "$@" </dev/null; }
# Each side finds KVDOOR by its name alone (`qnutils hold -- kvdoor ...`), and the change
# log names it so: the Linux build's folder on PATH, the ZIP's on Wine's (WINEPATH).
linux() { PATH=$QN_LINUX/kvdoor:$PATH clocked "$@"; }
windows() {
  local program=$1
  shift
  [[ $program == */* ]] || program=$QN_ZIP_DIR/$program
  clocked "$QN_WINE" "$program" "$@"
}

# A Linux path as a Windows program names it: Wine's drive Z: is the root folder.
winpath() { local p=$1; echo "Z:${p//\//\\}"; }
export WINEPATH
WINEPATH=$(winpath "$QN_ZIP_DIR")

# capture SIDE_FOLDER COMMAND...: the command's standard output, standard error and exit
# code in SIDE_FOLDER/stdout, stderr, exit-code. A Windows program's lines end in CR LF on
# its standard output and error: the CR is dropped before any comparison.
capture() {
  local out=$1 status=0
  shift
  mkdir -p "$out"
  "$@" >"$out/stdout.raw" 2>"$out/stderr.raw" || status=$?
  sed 's/\r$//' "$out/stdout.raw" >"$out/stdout"
  sed 's/\r$//' "$out/stderr.raw" >"$out/stderr"
  rm -f "$out/stdout.raw" "$out/stderr.raw"
  echo "$status" >"$out/exit-code"
}

# compare NAME LINUX_FOLDER WINDOWS_FOLDER: every file in both, byte for byte. The first
# few differences are shown with what differs, the rest by name; with quiet_same=1 only
# the differences are named.
quiet_same=0
compare() {
  if diff -r "$2" "$3" >"$QN_WORK/diff" 2>&1; then
    same=$((same + 1))
    [ "$quiet_same" -eq 1 ] || say "identical: $1"
  else
    different=$((different + 1))
    say "DIFFERENT: $1"
    [ "$different" -gt 5 ] || head -n 30 "$QN_WORK/diff"
  fi
}

# fail NAME REASON: a check of one side alone that did not hold.
fail() {
  different=$((different + 1))
  say "DIFFERENT: $1: $2"
}

finish() {
  say "$same identical, $different different"
  [ "$different" -eq 0 ]
}

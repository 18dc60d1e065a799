#!/usr/bin/env bash
# Runs a GoogleTest program unless it already passed with the very same inputs: the same
# bytes of the program and of the files it uses, the same tools, the same sanitizer and
# shard settings and the same user. A run after a change then repeats only what the change
# can reach. QN_TEST_ALL=1 runs everything; a new build folder has no record and runs
# everything too.
#   unless_passed.sh RECORD INPUT... -- PROGRAM [ARGUMENT...]
# RECORD is BUILD/passed-tests/NAME. An INPUT is
#   a file or a folder (all the files in it): by path and bytes, which pin a tool's version
#     too (tmux, libfaketime);
#   tool:NAME[,NAME...]: the first of these programs on PATH, as the test looks for it at
#     run time (Chromium, say): by its path and the version it reports with --version.
#
# Outcomes, as ctest shows them and as BUILD/test-outcomes/NAME tells them (tests/outcomes.sh
# lists them after a run):
# - not run again, passed before: the record matches. Exit 0, which ctest shows as passed.
# - passed: every test ran and passed. The record is written.
# - skipped: a test skipped (no root, no mount, no browser...). No record is written, so
#   the next run runs the program again, and the outcome names each reason with its tests.
#   Exit 77, which ctest shows as skipped.
# - failed: the program's own exit code; no record.
set -euo pipefail
record=$1
shift
inputs=()
while [ "$1" != "--" ]; do
  inputs+=("$1")
  shift
done
shift
# A run that finds its record costs a few processes and no more: ctest starts some 40 of
# these a run, and a run with nothing changed is all such runs. So the names are cut by the
# shell itself, not by basename and dirname.
name=${record##*/}
outcome=${record%/*/*}/test-outcomes/$name
mkdir -p "${record%/*}" "${outcome%/*}"
[ ! -e "$outcome" ] || rm -f "$outcome"

# A tool on PATH by path and version: a missing one is part of the key too. Only what it
# prints on standard output counts: Debian's chromium wrapper also complains on standard
# error, with a figure that changes from run to run.
tool_version() {
  local names=$1 found
  for found in ${names//,/ }; do
    if found=$(command -v "$found"); then
      echo "tool $names: $found $(readlink -f "$found")"
      "$found" --version 2>/dev/null | head -n 5 || true
      return
    fi
  done
  echo "tool $names: none on PATH"
}

# One checksum program for all the files (BLAKE2: about twice SHA-256's speed here).
files=()
tools=()
for input in "$1" "${inputs[@]}"; do
  if [[ $input == tool:* ]]; then
    tools+=("${input#tool:}")
  elif [ -d "$input" ]; then
    while IFS= read -r -d '' file; do files+=("$file"); done < <(find "$input" -type f -print0 | LC_ALL=C sort -z)
  else
    files+=("$input")
  fi
done
# The sanitizer and shard settings, in the order of their names.
settings() {
  local names=() v
  for v in $(compgen -e); do
    [[ $v =~ ^(ASAN|UBSAN|LSAN|GTEST)_[A-Z_]*$ ]] && names+=("$v")
  done
  [ ${#names[@]} -gt 0 ] || return 0
  while IFS= read -r v; do printf '%s=%s\n' "$v" "${!v}"; done < <(printf '%s\n' "${names[@]}" | LC_ALL=C sort)
}
key=$({
  b2sum "${files[@]}"
  for tool in "${tools[@]}"; do tool_version "$tool"; done
  settings
  echo "$EUID"
} | b2sum)

saved=
[ ! -f "$record" ] || read -r saved <"$record" || true
if [ "${QN_TEST_ALL:-0}" != 1 ] && [ "$saved" = "${key%%$'\n'*}" ]; then
  echo "Not run again: passed before with the same programs, files, tools and settings (QN_TEST_ALL=1 runs it)."
  echo "not run again, passed before" >"$outcome"
  exit 0
fi
rm -f "$record"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || exit "$status"

# GoogleTest prints "FILE:LINE: Skipped", the reason on the next line, then
# "[  SKIPPED ] Suite.Test (N ms)". One line a reason, with the tests it held back.
skipped=$(awk '
  /^\[ RUN      \] / { waiting = 0 }
  /:[0-9]+: Skipped$/ { waiting = 1; reason = ""; next }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
    test = $0
    sub(/^\[  SKIPPED \] /, "", test)
    sub(/ \([0-9]+ ms\)$/, "", test)
    r = reason == "" ? "no reason given" : reason
    if (!(r in tests)) order[++n] = r
    tests[r] = tests[r] (tests[r] == "" ? "" : ", ") test
    waiting = 0
    reason = ""
    next
  }
  waiting && reason == "" && NF { reason = $0 }
  END { for (i = 1; i <= n; i++) print "skipped: " order[i] " (" tests[order[i]] ")" }
' "$log")
if [ -n "$skipped" ]; then
  echo "$skipped" >"$outcome"
  echo "Some tests were skipped: no record is kept, so the next run runs them again."
  exit 77
fi
echo "$key" >"$record"

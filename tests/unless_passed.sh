#!/usr/bin/env bash
# Runs a test program unless it already passed with the very same inputs: the same bytes of
# the program, of the programs and files it uses, the same sanitizer and shard settings and
# the same user. Then it says so and ends with 77, which ctest counts as skipped, so a run
# after a change repeats only what the change can reach. QN_TEST_ALL=1 runs everything;
# a new build folder has no record and runs everything too.
#   unless_passed.sh RECORD INPUT... -- PROGRAM [ARGUMENT...]
# INPUT is a file or a folder (all the files in it).
set -euo pipefail
record=$1
shift
inputs=()
while [ "$1" != "--" ]; do
  inputs+=("$1")
  shift
done
shift

# One checksum program for all the files (BLAKE2: about twice SHA-256's speed here).
files=()
for input in "$1" "${inputs[@]}"; do
  if [ -d "$input" ]; then
    while IFS= read -r -d '' file; do files+=("$file"); done < <(find "$input" -type f -print0 | LC_ALL=C sort -z)
  else
    files+=("$input")
  fi
done
key=$({
  b2sum "${files[@]}"
  env | grep -E '^(ASAN|UBSAN|LSAN|GTEST)_[A-Z_]*=' | LC_ALL=C sort || true
  id -u
} | b2sum)

if [ "${QN_TEST_ALL:-0}" != 1 ] && [ -f "$record" ] && [ "$(cat "$record")" = "$key" ]; then
  echo "Passed before with the same programs, files and settings: not run again (QN_TEST_ALL=1 runs it)."
  exit 77
fi
rm -f "$record"
"$@"
mkdir -p "$(dirname "$record")"
echo "$key" >"$record"

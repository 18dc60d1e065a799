#!/usr/bin/env bash
# After a ctest run in BUILD: each test that was not run again because it passed before, and
# each that skipped tests, with the reasons. ctest itself shows the first as passed and the
# second as skipped, but gives no reason.
#   outcomes.sh BUILD
# The outcomes are those of each test's last run (BUILD/test-outcomes/NAME, written by
# tests/unless_passed.sh and tests/install/install_test.sh); scripts/test.sh empties the
# folder before its runs.
set -euo pipefail
dir=$1/test-outcomes
[ -d "$dir" ] || exit 0
shopt -s nullglob
again=()
skips=()
for file in "$dir"/*; do
  test=$(basename "$file")
  while IFS= read -r line; do
    if [ "$line" = "not run again, passed before" ]; then
      again+=("$test")
    else
      skips+=("$test: $line")
    fi
  done <"$file"
done
if [ ${#again[@]} -gt 0 ]; then
  echo "Not run again, passed before with the same inputs (QN_TEST_ALL=1 runs them):"
  printf '  %s: not run again, passed before\n' "${again[@]}"
fi
if [ ${#skips[@]} -gt 0 ]; then
  echo "Skipped, and run again next time:"
  printf '  %s\n' "${skips[@]}"
fi

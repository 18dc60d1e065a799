#!/usr/bin/env bash
# The records that spare the test command the shards that passed before: a run in which a
# test skipped leaves none (the tests it held back would stay unrun), a tool's new version
# runs the program again, and the outcomes tell a record's pass from a skip and its reason.
#   records_test.sh FIXTURE TESTS_DIR
# FIXTURE is skipping_fixture: Fixture.NeedsTheTool skips while no fixture-tool is on PATH.
set -uo pipefail
# The machinery is checked as a normal run sees it, whatever the run that checks it asked.
unset QN_TEST_ALL
fixture=$1
tests=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-records-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
record=$work/build/passed-tests/fixture
outcome=$work/build/test-outcomes/fixture
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# The tool the fixture needs, reporting the given version, and on standard error something
# that changes from run to run, as Debian's chromium wrapper does.
install_tool() {
  mkdir -p "$work/bin"
  printf '#!/bin/sh\necho "fixture-tool %s"\necho "noise $$" >&2\n' "$1" >"$work/bin/fixture-tool"
  chmod +x "$work/bin/fixture-tool"
}
remove_tool() { rm -f "$work/bin/fixture-tool"; }
# One run through the machinery, as ctest makes it: its exit code in $status, its output in $out.
run() {
  out=$(PATH="$work/bin:$PATH" bash "$tests/unless_passed.sh" "$record" "$fixture" tool:fixture-tool -- "$fixture" 2>&1)
  status=$?
}
ran() { [[ $out == *"[ RUN      ] Fixture.Passes"* ]]; }
expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit code $status, not $1; output:"$'\n'"$out"; }

# 1. No tool: the run passes but a test skipped. No record; ctest is told "skipped" (77);
#    the outcome gives the reason and the test.
remove_tool
run
ran || fail "the first run did not run the program"
expect_status 77 "a run with a skipped test"
[ ! -e "$record" ] || fail "a run with a skipped test left a record"
[ "$(cat "$outcome" 2>/dev/null)" = "skipped: no fixture-tool on PATH (Fixture.NeedsTheTool)" ] ||
  fail "the outcome of the skip: $(cat "$outcome" 2>/dev/null)"

# 2. The same again: still no record to trust, so it runs again.
run
ran || fail "a run after a skip was not made"
[ ! -e "$record" ] || fail "the second skipped run left a record"

# 3. The tool installed: every test runs and passes, a record is written, nothing to report.
install_tool 1.0
run
ran || fail "the run with the tool installed did not run the program"
expect_status 0 "the run with the tool"
[[ $out == *"[       OK ] Fixture.NeedsTheTool"* ]] || fail "the test that needs the tool did not pass:"$'\n'"$out"
[ -s "$record" ] || fail "a run in which every test passed left no record"
[ ! -e "$outcome" ] || fail "a run that passed whole has an outcome: $(cat "$outcome")"

# 4. Nothing changed: not run again, and said so; ctest sees a pass.
run
ran && fail "the run with the same inputs ran the program again"
expect_status 0 "the run that a record spared"
[ "$(cat "$outcome" 2>/dev/null)" = "not run again, passed before" ] ||
  fail "the outcome of a record's pass: $(cat "$outcome" 2>/dev/null)"

# The summary tells the two apart.
mkdir -p "$work/build/test-outcomes"
echo "skipped: needs root (Suite.A, Suite.B)" >"$work/build/test-outcomes/other"
summary=$(bash "$tests/outcomes.sh" "$work/build")
[[ $summary == *"  fixture: not run again, passed before"* ]] || fail "the summary of a record's pass:"$'\n'"$summary"
[[ $summary == *"  other: skipped: needs root (Suite.A, Suite.B)"* ]] || fail "the summary of a skip:"$'\n'"$summary"
rm -f "$work/build/test-outcomes/other"

# 5. QN_TEST_ALL=1 runs it all the same.
QN_TEST_ALL=1 run
ran || fail "QN_TEST_ALL=1 did not run the program"

# 6. A new version of the tool, at the same path: it runs again.
install_tool 2.0
run
ran || fail "the run after the tool's upgrade did not run the program"
expect_status 0 "the run with the upgraded tool"

# 7. The tool gone: it runs again, skips, and the record of the pass before goes.
remove_tool
run
ran || fail "the run after the tool went did not run the program"
expect_status 77 "the run without the tool"
[ ! -e "$record" ] || fail "the record of the pass before the tool went is still there"

# 8. A failure: its own exit code, and no record.
install_tool 2.0
out=$(QN_FIXTURE_FAIL=1 PATH="$work/bin:$PATH" bash "$tests/unless_passed.sh" "$record" "$fixture" tool:fixture-tool -- "$fixture" 2>&1)
status=$?
expect_status 1 "a failing run"
[ ! -e "$record" ] || fail "a failing run left a record"

if [ "$failures" -gt 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "the records of passed runs and the outcomes hold"

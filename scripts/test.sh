#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds, side by side, then every fuzz target for a few seconds
# (QN_FUZZ_SECONDS each; skipped where clang's libFuzzer is missing). Ends with what each
# phase cost, also when something failed. A test shard that passed before with the same
# programs, files, tools and settings is not run again (counted after each build's tests),
# and neither is a fuzz target that ran clean before with the same program; QN_TEST_ALL=1
# runs every one. The checks of the install, the package and the tree run in the plain
# build alone. Chromium, lintian and clang's libFuzzer are optional: without one, its tests
# are skipped and shown as skipped (scripts/deps.sh names it; as root it installs it).
# A failure is shown short: each failing test once, with what it said; the whole output of
# each build's tests is in <build>/test-log.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests

jobs=$(nproc 2>/dev/null || echo 2)
# ccache keys on paths relative to the clone, so another clone of the same tree reuses them.
export CCACHE_BASEDIR=$PWD

# shellcheck source=scripts/phase_costs.sh
. scripts/phase_costs.sh
phase() {
  local name=$1 status=0; shift
  measure "$name" 20 "$@" || status=$?
  echo "== ${costs[-1]}"
  if [ "$status" -ne 0 ] && [ "$failure" = "see above" ]; then failure="$name (see above)"; fi
  return "$status"
}
# What the run cost, printed at its end whether it passed or not.
summary() {
  local status=$?
  echo
  echo "== what this run cost =="
  printf '%s\n' "${costs[@]}"
  children_cpu
  printf '%-20s %6.0f s wall %6.0f s CPU\n' "whole run" "$SECONDS" "$cpu"
  if [ "$status" -ne 0 ]; then echo "FAILED: $failure"; fi
  rm -f "$cpu_file"
}
failure="see above"
trap summary EXIT

# Ninja where it is installed: make starts cmake twice for each target of every build, to
# scan dependencies and print progress, and that costs more than a small rebuild itself. A
# build folder made by the other generator starts again (a cache keeps its generator).
generator="Unix Makefiles"
if command -v ninja >/dev/null; then generator=Ninja; fi

# The package's tests need its maintainer; an address of the documentation domain
# for a package that is only checked, never shipped. Line tables are all the debug
# information a failing test's stack needs, and a fraction of the full one's cost.
configure() {
  local dir=$1 opt=$2; shift 2
  grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt" 2>/dev/null ||
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  cmake -S . -B "$dir" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG" \
    -DQN_PACKAGE_CONTACT="QNUTILS test build <qnutils-test@example.org>" "$@" >/dev/null
}
# A build's output goes to BUILD/build-log.txt; shown are its warnings and, if it fails,
# its end: a rebuild of a few files is a line, not a screen of steps.
build() {
  local log=$1/build-log.txt status=0
  cmake --build "$1" -j "$jobs" >"$log" 2>&1 || status=$?
  grep -E '(warning|error): ' "$log" | head -n 20 || true
  echo "$(grep -cE '^\[[0-9]+/[0-9]+\] ' "$log" || true) steps (log: $log)"
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$log"
    failure="the build in $1 failed (log: $log)"
  fi
  return "$status"
}
# Each build's tests, with a log of their own (BUILD/test-log.txt), and at its end the tests
# not run again because they passed before and those that skipped tests, with the reasons.
run_tests() {
  local status=0 log=$1/test-log.txt
  rm -rf "$1/test-outcomes"
  (cd "$1" && ctest --output-on-failure -j "$jobs") >"$log" 2>&1 || status=$?
  bash tests/outcomes.sh "$1" >>"$log" 2>&1 || true
  return "$status"
}
# One build's tests in a few lines: ctest's count, how many were not run again, and each
# skip with its reason (a skip is never a pass: it leaves no record and runs again).
tests_in_short() {
  local log=$1/test-log.txt
  echo "$2: $(grep -E '^[0-9]+% tests passed' "$log" || echo "no result (see $log)")"
  local again
  again=$(grep -c ': not run again, passed before$' "$log" || true)
  [ "$again" -eq 0 ] || echo "  $again not run again, passed before with the same inputs (each, and each skip, in $log)"
  # Skips by reason, each with the number of tests it held back (their names in the log).
  sed -n '/^Skipped, and run again next time:$/,$p' "$log" | tail -n +2 | awk '
    {
      line = $0; sub(/^ *[^ ]+: skipped: /, "", line)
      at = 0; for (i = length(line); i > 0; i--) if (substr(line, i, 2) == " (") { at = i; break }
      reason = at ? substr(line, 1, at - 1) : line
      tests = at ? substr(line, at + 2) : ""
      if (!(reason in count)) order[++n] = reason
      count[reason] += split(tests, parts, ", ")
    }
    END { for (i = 1; i <= n; i++) print "  skipped: " order[i] ": " count[order[i]] (count[order[i]] == 1 ? " test" : " tests") }'
}
# The two builds' tests run side by side, each with as many tests at once as there are
# processors: the end-to-end tests wait on a terminal more than they compute. Then each
# build's outcome in short, and the failures of both, each once.
run_both_tests() {
  local plain=0 sanitized=0
  run_tests build &
  local plain_pid=$!
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan &
  local sanitized_pid=$!
  wait $plain_pid || plain=$?
  wait $sanitized_pid || sanitized=$?
  tests_in_short build "plain build"
  tests_in_short build-asan "sanitizer build"
  if [ "$plain" -ne 0 ] || [ "$sanitized" -ne 0 ]; then
    echo "== failures (whole output: build/test-log.txt, build-asan/test-log.txt) =="
    bash tests/failures.sh plain=build/test-log.txt sanitizer=build-asan/test-log.txt
    failure="tests failed (build/test-log.txt, build-asan/test-log.txt)"
    return 1
  fi
}

# The sanitizer build's compiler, found once and kept by its absolute path: CMake keeps the
# compiler a cache was made with, and given another (clang++ on PATH resolving elsewhere)
# it deletes the cache and configures again without the options given, sanitizers off.
# Where clang has libFuzzer the sanitizer build is clang's with the fuzzer's coverage hooks:
# the same build then gives the fuzz targets, and clang compiles the sanitizers' checks in
# about half gcc's time. -O1, the sanitizers' usual level, keeps their reports exact.
absolute() { local p; p=$(command -v "$1") && [[ $p == /* ]] && echo "$p"; }
fuzz=0
if sanitizer_cxx=$(absolute "${FUZZ_CXX:-clang++}") && FUZZ_CXX=$sanitizer_cxx scripts/libfuzzer.sh; then
  fuzz=1
  sanitizer=(-DQN_FUZZ=ON)
else
  echo "clang's libFuzzer is missing: the sanitizer build is gcc's and the fuzz run is skipped (scripts/deps.sh --tests names the packages)"
  sanitizer_cxx=$(absolute "${CXX:-c++}") || sanitizer_cxx=$(absolute g++)
  sanitizer=(-DQN_SANITIZE=ON -DQN_FUZZ=OFF)
fi
# A cache made with another compiler starts again, with every option given.
grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$sanitizer_cxx" build-asan/CMakeCache.txt 2>/dev/null ||
  rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
# After configuring: the sanitizer build must compile with the sanitizers, or its tests
# would pass as plain ones.
sanitizers_on() {
  grep -q -- '-fsanitize=address,undefined' build-asan/compile_commands.json 2>/dev/null && return
  failure="the sanitizer build has no -fsanitize in its compile lines (build-asan/compile_commands.json); compiler $sanitizer_cxx, cache build-asan/CMakeCache.txt"
  echo "$failure" >&2
  return 1
}

echo "== plain build =="
phase "plain build" eval 'configure build -O2 && build build'
echo "== sanitizer build =="
# The checks of the install, the package and the tree are the plain build's alone.
phase "sanitizer build" eval 'configure build-asan -O1 -DCMAKE_CXX_COMPILER="$sanitizer_cxx" -DQN_TREE_TESTS=OFF \
  "${sanitizer[@]}" && sanitizers_on && build build-asan'
echo "== tests of both builds =="
phase "tests, both builds" run_both_tests
if [ "$fuzz" -eq 1 ]; then
  echo "== fuzzing: a short run of each target, unless it ran clean before just as it is =="
  phase "fuzz run" env QN_FUZZ_BUILD=build-asan QN_FUZZ_CHANGED_ONLY=1 scripts/fuzz.sh "${QN_FUZZ_SECONDS:-5}"
else
  echo "== fuzz run: skipped: clang's libFuzzer is missing =="
fi

#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds, side by side, then every fuzz target for a few seconds
# (QN_FUZZ_SECONDS each; skipped where clang's libFuzzer is missing). Ends with what each
# phase cost. A test shard that passed before with the same programs, files, tools and
# settings is not run again (listed after each build's tests), and neither is a fuzz target
# that ran clean before with the same program; QN_TEST_ALL=1 runs every one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests

jobs=$(nproc 2>/dev/null || echo 2)
# ccache keys on paths relative to the clone, so another clone of the same tree reuses them.
export CCACHE_BASEDIR=$PWD

# Each phase's wall time and the CPU time (user + sys) of everything it ran.
costs=()
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
# Sets cpu to the user + sys seconds of this shell's finished children, from bash's
# `times` (run in this shell: in a subshell it would count the subshell's children).
children_cpu() {
  times >"$cpu_file"
  cpu=$(awk 'END { for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] } print s }' "$cpu_file")
}
phase() {
  local name=$1 t0 c0; shift
  t0=$(date +%s.%N); children_cpu; c0=$cpu
  "$@"
  children_cpu
  costs+=("$(awk -v n="$name" -v t0="$t0" -v t1="$(date +%s.%N)" -v c0="$c0" -v c1="$cpu" \
    'BEGIN { printf "%-20s %6.0f s wall %6.0f s CPU", n, t1 - t0, c1 - c0 }')")
  echo "== ${costs[-1]}"
}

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
build() { cmake --build "$1" -j "$jobs"; }
# Each build's tests, with a log of their own, and at its end the tests not run again
# because they passed before and those that skipped tests, with the reasons.
run_tests() {
  local status=0
  rm -rf "$1/test-outcomes"
  (cd "$1" && ctest --output-on-failure -j "$jobs") >"$2" 2>&1 || status=$?
  bash tests/outcomes.sh "$1" >>"$2" 2>&1 || true
  return "$status"
}
# The two builds' tests run side by side, each with as many tests at once as there are
# processors: the end-to-end tests wait on a terminal more than they compute. Each log is
# shown whole once both have ended.
run_both_tests() {
  local plain=0 sanitized=0 plain_log sanitized_log
  plain_log=$(mktemp) sanitized_log=$(mktemp)
  run_tests build "$plain_log" &
  local plain_pid=$!
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan "$sanitized_log" &
  local sanitized_pid=$!
  wait $plain_pid || plain=$?
  wait $sanitized_pid || sanitized=$?
  echo "== plain tests =="
  cat "$plain_log"
  echo "== sanitizer tests =="
  cat "$sanitized_log"
  rm -f "$plain_log" "$sanitized_log"
  [ "$plain" -eq 0 ] && [ "$sanitized" -eq 0 ]
}

echo "== plain build =="
phase "plain build" eval 'configure build -O2 && build build'
echo "== sanitizer build =="
# Where clang has libFuzzer the sanitizer build is clang's with the fuzzer's coverage hooks:
# the same build then gives the fuzz targets, and clang compiles the sanitizers' checks in
# about half gcc's time. -O1, the sanitizers' usual level, keeps their reports exact.
if scripts/libfuzzer.sh; then
  sanitizer=(-DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DQN_FUZZ=ON)
  # An older sanitizer build made by gcc: a compiler is chosen only on a fresh cache.
  grep -qx 'QN_FUZZ:BOOL=ON' build-asan/CMakeCache.txt 2>/dev/null || rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
else
  sanitizer=(-DQN_SANITIZE=ON)
fi
phase "sanitizer build" eval 'configure build-asan -O1 "${sanitizer[@]}" && build build-asan'
echo "== tests of both builds =="
phase "tests, both builds" run_both_tests
echo "== fuzzing: a short run of each target, unless it ran clean before just as it is =="
phase "fuzz run" env QN_FUZZ_BUILD=build-asan QN_FUZZ_CHANGED_ONLY=1 scripts/fuzz.sh "${QN_FUZZ_SECONDS:-5}"

echo
echo "== what this run cost =="
printf '%s\n' "${costs[@]}"
children_cpu
printf '%-20s %6.0f s wall %6.0f s CPU\n' "whole run" "$SECONDS" "$cpu"

#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds, then every fuzz target for a few seconds
# (QN_FUZZ_SECONDS each; skipped where clang is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests

jobs=$(nproc 2>/dev/null || echo 2)
run_build() {
  local dir=$1; shift
  # The package's tests need its maintainer; an address of the documentation domain
  # for a package that is only checked, never shipped.
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQN_PACKAGE_CONTACT="QNUTILS test build <qnutils-test@example.org>" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== plain build =="
run_build build
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_build build-asan -DQN_SANITIZE=ON
echo "== fuzzing: a short run of every target =="
scripts/fuzz.sh "${QN_FUZZ_SECONDS:-5}"

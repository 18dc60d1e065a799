#!/usr/bin/env bash
# Builds everything twice (plain, and with AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test in both builds, then every fuzz target for a few seconds
# (QN_FUZZ_SECONDS each; skipped where clang is missing). Ends with what each phase cost.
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

# The package's tests need its maintainer; an address of the documentation domain
# for a package that is only checked, never shipped.
configure() {
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQN_PACKAGE_CONTACT="QNUTILS test build <qnutils-test@example.org>" "${@:2}" >/dev/null
}
build() { cmake --build "$1" -j "$jobs"; }
run_tests() { (cd "$1" && ctest --output-on-failure -j "$jobs"); }

echo "== plain build =="
phase "plain build" eval 'configure build && build build'
phase "plain tests" run_tests build
echo "== sanitizer build =="
phase "sanitizer build" eval 'configure build-asan -DQN_SANITIZE=ON && build build-asan'
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
phase "sanitizer tests" run_tests build-asan
echo "== fuzzing: a short run of every target =="
phase "fuzz build and run" scripts/fuzz.sh "${QN_FUZZ_SECONDS:-5}"

echo
echo "== what this run cost =="
printf '%s\n' "${costs[@]}"
children_cpu
printf '%-20s %6.0f s wall %6.0f s CPU\n' "whole run" "$SECONDS" "$cpu"

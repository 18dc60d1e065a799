#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# in build-fuzz/ (or $QN_FUZZ_BUILD) and runs each for the given number of seconds (default
# 60), as many at once as there are processors, starting from the committed inputs in
# fuzz/corpus/<target>/ and the inputs earlier runs kept in <build>/fuzz-work/<target>/corpus/.
# Prints the executions and findings of every target; a finding (crash, sanitizer report,
# broken property, hang, leak) is kept in <build>/fuzz-work/<target>/findings/ and makes the
# script fail. Without clang or libFuzzer it says so and skips. QN_FUZZ_CHANGED_ONLY=1 runs
# only the targets that did not run clean before with the same program (see below). See
# docs/fuzzing.md.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [seconds-per-target]" >&2; exit 2 ;; esac

cxx=${FUZZ_CXX:-clang++}
if ! scripts/libfuzzer.sh; then
  echo "fuzz: skipped: $cxx with libFuzzer (-fsanitize=fuzzer) is not available here (Debian: apt-get install clang)"
  exit 0
fi

build=${QN_FUZZ_BUILD:-build-fuzz}  # a build folder of its own, so two runs can go side by side
# A build already made for fuzzing (the test command's sanitizer build is one) is only
# brought up to date, with its own flags.
if ! grep -qx 'QN_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_COMPILER="$cxx" -DQN_FUZZ=ON -DQN_TESTS=OFF >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$build" -j "$jobs" --target fuzz_targets

# Target, then its own libFuzzer options.
targets=(
  "kvdoor_run -dict=$PWD/fuzz/kvdoor_run.dict"
  "key_decoder"
  "number_input"
  "real48 -max_len=24"
  "game_files -max_len=40000"
  "wire_picture -max_len=4096"
)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# One target's run; its exit status goes to <work>/status.
run_target() {
  local target=$1 options=$2 work=$3
  # Absolute paths throughout: a target may change its working directory (kvdoor_run does).
  # shellcheck disable=SC2086
  "$PWD/$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" $options "$work/corpus" "$PWD/fuzz/corpus/$target" \
    >"$work/last-run.log" 2>&1 && echo 0 >"$work/status" || echo $? >"$work/status"
}

# What a run of a target depends on: its program, its seeds, the dictionaries, its options,
# its length and the sanitizers' settings.
run_key() {
  local target=$1 options=$2
  {
    b2sum "$build/fuzz/fuzz_$target" fuzz/*.dict
    find "fuzz/corpus/$target" -type f -print0 2>/dev/null | LC_ALL=C sort -z | xargs -0 -r b2sum
    echo "$options $seconds"
    env | grep -E '^(ASAN|UBSAN|LSAN)_[A-Z_]*=' | LC_ALL=C sort || true
  } | b2sum
}

# The targets run side by side, one a processor. With QN_FUZZ_CHANGED_ONLY=1 (the test
# command sets it) a target that ran clean before with the same program, seeds and settings
# is not run again, as a test that passed is not: after a change only the targets it reached
# are run. QN_TEST_ALL=1 runs every one.
ran=() not_again=()
declare -A before key
for line in "${targets[@]}"; do
  read -r target options <<<"$line"
  if [ ! -x "$PWD/$build/fuzz/fuzz_$target" ]; then
    # wire_picture needs libvterm (scripts/deps.sh --tests installs it).
    echo "== fuzz_$target: skipped: not built here"
    continue
  fi
  work=$PWD/$build/fuzz-work/$target
  mkdir -p "$work/corpus" "$work/findings"
  rm -f "$work/status"
  key[$target]=$(run_key "$target" "$options")
  if [ "${QN_FUZZ_CHANGED_ONLY:-0}" = 1 ] && [ "${QN_TEST_ALL:-0}" != 1 ] &&
    [ "$(cat "$work/clean-run" 2>/dev/null)" = "${key[$target]}" ]; then
    echo "== fuzz_$target: ran clean before with the same program, seeds and settings: not run again"
    not_again+=("$target")
    continue
  fi
  rm -f "$work/clean-run"
  before[$target]=$(find "$work/findings" -type f | wc -l)
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "== fuzz_$target for ${seconds}s"
  run_target "$target" "$options" "$work" &
  ran+=("$target")
done
wait

passed=0 failed=0
report=()
for target in "${ran[@]}"; do
  work=$PWD/$build/fuzz-work/$target
  log=$work/last-run.log
  status=$(cat "$work/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(($(find "$work/findings" -type f | wc -l) - ${before[$target]}))
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi  # died without leaving an input
  report+=("$(printf '%-14s %12s %9s' "$target" "${runs:-?}" "$found")")
  if [ "$found" -eq 0 ]; then
    passed=$((passed + 1))
    echo "${key[$target]}" >"$work/clean-run"
  else
    failed=$((failed + 1))
    echo "fuzz_$target: finding; its log is $log, its input in $work/findings/"
    grep -m 20 -E 'ERROR|property failed|runtime error|SUMMARY' "$log" || tail -n 20 "$log"
  fi
done

echo
printf '%-14s %12s %9s\n' target executions findings
printf '%s\n' "${report[@]}"
for target in "${not_again[@]}"; do printf '%-14s %22s\n' "$target" "ran clean before"; done
echo "fuzz: $passed passed, $failed failed, ${#not_again[@]} not run again"
[ "$failed" -eq 0 ]

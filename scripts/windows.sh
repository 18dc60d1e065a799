#!/usr/bin/env bash
# The Windows programs, cross-built on Debian with mingw-w64 (GCC 12) and packed in a ZIP:
#   scripts/windows.sh          builds qnutils.exe, kvdoor.exe and the door launcher
#                               kvdoor-door.exe in build-win, linked statically, checks that
#                               they import Windows's own DLLs alone, packs the ZIP
#                               (cpack -G ZIP) and prints its path as its last line
#   scripts/windows.sh --test   also runs the Windows build's tests under Wine and compares
#                               the programs of the ZIP with the Linux build (build, as
#                               scripts/test.sh makes it): tests/windows/
# As root it installs the Debian packages it needs; otherwise it names those missing and
# fails. Nothing here runs on real Windows: docs/windows.md says what Wine can show.
#
# The test run uses a Wine prefix of its own in a temporary folder, its wineserver kept
# running for the run (a program then starts in a fraction of a second) and ended with it.
# GoogleTest for mingw is built from Debian's source package into build-win/googletest.
# A test run keeps no record of passed tests: every test runs each time, and a skipped
# test is shown as skipped (tests/outcomes.sh), never as passed.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

run_tests=0
case ${1:-} in
  "") ;;
  --test) run_tests=1 ;;
  *)
    echo "usage: scripts/windows.sh [--test]" >&2
    exit 2
    ;;
esac
build=$src/build-win
triplet=x86_64-w64-mingw32
jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1
say() { echo "windows: $*"; }

# Each phase's wall time and the CPU time of everything it ran (as scripts/test.sh).
# shellcheck source=scripts/phase_costs.sh
. scripts/phase_costs.sh
work=$(mktemp -d)
wine_prefix=
cleanup() {
  if [ -n "$wine_prefix" ]; then
    WINEPREFIX=$wine_prefix wineserver -k 2>/dev/null || true
    rm -rf "$wine_prefix"
  fi
  rm -rf "$work" "$cpu_file"
}
trap cleanup EXIT
phase() { measure "$1" 24 "${@:2}"; }

# --- what the run needs -------------------------------------------------------------
missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have cmake || missing+=(cmake)
have ninja || missing+=(ninja-build)
have $triplet-g++-posix || missing+=(g++-mingw-w64-x86-64-posix)
have $triplet-objdump || missing+=(binutils-mingw-w64-x86-64)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
if [ "$run_tests" -eq 1 ]; then
  # Wine 8's 64-bit loader (package wine64; wine brings wineserver and the wrapper).
  [ -x /usr/lib/wine/wine64 ] || have wine64 || missing+=(wine64)
  have wineserver || missing+=(wine)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  # The Linux build the programs are compared with, and the clock both are given.
  have g++ || missing+=(g++)
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null || missing+=(libfaketime)
  # The screens are driven in tmux and compared by a small Python script.
  have tmux || missing+=(tmux)
  have python3 || missing+=(python3)
fi
# shellcheck source=scripts/install_missing.sh
. scripts/install_missing.sh
install_missing "windows" ${missing[@]+"${missing[@]}"}

# --- the builds ---------------------------------------------------------------------
# GoogleTest for Windows, from Debian's source package, installed into the build folder.
build_googletest() {
  [ -f "$build/googletest/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  if ! {
    cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" \
      -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/googletest" &&
      cmake --build "$build/googletest-build" -j "$jobs" &&
      cmake --install "$build/googletest-build"
  } >"$work/googletest.log" 2>&1; then
    cat "$work/googletest.log"
    return 1
  fi
}

# The programs (and with --test the Windows tests); a warning fails the build.
warnings=0
build_windows() {
  local tests=(-DQN_TESTS=OFF)
  if [ "$run_tests" -eq 1 ]; then
    build_googletest
    tests=(-DQN_TESTS=ON -DGTest_DIR="$build/googletest/lib/cmake/GTest")
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "${tests[@]}" \
    >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; return 1; }
  local status=0
  cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1 || status=$?
  cp "$work/build.log" "$build/build-log.txt"
  warnings=$(grep -c 'warning:' "$work/build.log" || true)
  if [ "$status" -ne 0 ] || [ "$warnings" -ne 0 ]; then
    grep -B2 -A6 -E 'warning:|error:' "$work/build.log" | head -n 200
    [ "$status" -ne 0 ] || say "$warnings warnings (log: $build/build-log.txt)"
    return 1
  fi
}

# The reference: the test command's plain build, configured as scripts/test.sh does.
build_linux() {
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DQN_PACKAGE_CONTACT="QNUTILS test build <qnutils-test@example.org>" >/dev/null
  fi
  cmake --build build -j "$jobs" --target qnutils kvdoor kvdoor-door qnutils-demo-game kvdoor_tests \
    >"$work/linux.log" 2>&1 || { cat "$work/linux.log"; return 1; }
}

# Windows's own DLLs: a program that imports anything else (libstdc++-6.dll,
# libwinpthread-1.dll, libgcc_s_seh-1.dll) would not start on a Windows without mingw.
windows_dlls='^(KERNEL32|msvcrt|USER32|ADVAPI32|SHELL32|ntdll|WS2_32|bcrypt|CRYPT32|ole32|OLEAUT32|SHLWAPI|USERENV|api-ms-win-[a-z0-9-]+)\.dll$'
check_imports() {
  local program dll bad=0
  for program in "$@"; do
    local dlls
    dlls=$($triplet-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
    say "$(basename "$program") imports: $(tr '\n' ' ' <<<"$dlls")"
    for dll in $dlls; do
      if ! [[ $dll =~ $windows_dlls ]]; then
        echo "$(basename "$program") imports $dll, which is not Windows's own: it must be linked statically" >&2
        bad=1
      fi
    done
  done
  return "$bad"
}

say "building the Windows programs in $build"
mkdir -p "$build"
phase "Windows build" build_windows || { printf '%s\n' "${costs[@]}"; say "the Windows build failed"; exit 1; }
programs=()
for name in qnutils kvdoor kvdoor-door; do
  program=$(find "$build" -path "$build/googletest*" -prune -o -name "$name.exe" -print | head -n 1)
  if [ -n "$program" ]; then
    programs+=("$program")
  elif [ "$name" = kvdoor-door ]; then
    say "kvdoor-door.exe was not built: the ZIP has no door launcher"
  else
    say "$name.exe was not built"
    exit 1
  fi
done
check_imports "${programs[@]}"

pack() {
  rm -f "$build"/qnutils-*-win64.zip
  (cd "$build" && cpack -G ZIP) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; return 1; }
}
phase "ZIP" pack
zip=$(ls "$build"/qnutils-*-win64.zip)

if [ "$run_tests" -eq 1 ]; then
  say "building the Linux build the programs are compared with (build)"
  phase "Linux build" build_linux

  # --- Wine: a prefix of the run's own ------------------------------------------------
  wine_prefix=$(mktemp -d)
  export WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  QN_WINE=/usr/lib/wine/wine64
  [ -x "$QN_WINE" ] || QN_WINE=$(command -v wine64)
  export QN_WINE WINELOADER=$QN_WINE
  wine_start() {
    wineserver -p
    # The prefix is made by its first program; its messages about 32-bit Windows and the
    # Mono and Gecko it was not given are Wine's own.
    "$QN_WINE" cmd /c exit >"$work/wineboot.log" 2>&1 </dev/null || { cat "$work/wineboot.log"; return 1; }
  }
  say "a Wine prefix for the run: $wine_prefix"
  phase "Wine prefix" wine_start

  # --- the unit tests under Wine ------------------------------------------------------
  run_unit_tests() {
    rm -rf "$build/passed-tests" "$build/test-outcomes"
    (cd "$build" && QN_TEST_ALL=1 ctest -V -j "$jobs") >"$work/ctest.log" 2>&1
  }
  say "running the Windows build's unit tests under Wine"
  test_status=0
  phase "unit tests under Wine" run_unit_tests || test_status=$?
  cp "$work/ctest.log" "$build/test-log.txt"
  grep -E 'tests passed|Test +#|^([0-9]+: )?\[  FAILED  \] .* \([0-9]+ ms\)$' "$work/ctest.log" || true
  bash tests/outcomes.sh "$build" || true
  rm -rf "$build/passed-tests"
  # GoogleTest's own counts, each test once (ctest -V starts each line of a test's output
  # with the test's number).
  passed=$(grep -cE '^([0-9]+: )?\[       OK \] ' "$work/ctest.log" || true)
  failed=$(grep -cE '^([0-9]+: )?\[  FAILED  \] .* \([0-9]+ ms\)$' "$work/ctest.log" || true)
  skipped=$(grep -cE '^([0-9]+: )?\[  SKIPPED \] .* \([0-9]+ ms\)$' "$work/ctest.log" || true)
  [ "$test_status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
  [ "$passed" -gt 0 ] || { say "no unit test passed under Wine"; failed=$((failed + 1)); }

  # --- the programs of the ZIP against the Linux build -----------------------------------
  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$zip")
  export QN_ZIP_DIR
  QN_ZIP_DIR=$(dirname "$(find "$work/zip" -name qnutils.exe | head -n 1)")
  export QN_LINUX=$src/build QN_WIN_BUILD=$build QN_WORK=$work/compare
  QN_FAKETIME=$(compgen -G "/usr/lib/*/faketime/libfaketime.so.1" | head -n 1)
  export QN_FAKETIME
  mkdir -p "$QN_WORK"
  comparisons=(zip_alone door_cases subcommands killed_resets linked_folders)
  compared_ok=0
  compared_failed=()
  compare_all() {
    local name status
    for name in "${comparisons[@]}"; do
      status=0
      bash "tests/windows/$name.sh" || status=$?
      if [ "$status" -eq 0 ]; then compared_ok=$((compared_ok + 1)); else compared_failed+=("$name"); fi
    done
  }
  say "comparing the programs of the ZIP under Wine with the Linux build"
  phase "compared with Linux" compare_all

  # --- the screens and the door, in the run's prefix ---------------------------------
  # The screens in tmux beside the Linux build's, step by step, characters and colours
  # read from the console's own buffer; then two door programs at once.
  interactive=(screens door_twice)
  interactive_ok=0
  interactive_failed=()
  run_interactive() {
    local name status
    for name in "${interactive[@]}"; do
      status=0
      case $name in
        screens) bash tests/windows/console/e2e.sh "$QN_ZIP_DIR" "$src/build" || status=$? ;;
        door_twice) bash tests/windows/door_twice.sh "$QN_ZIP_DIR" || status=$? ;;
      esac
      if [ "$status" -eq 0 ]; then interactive_ok=$((interactive_ok + 1)); else interactive_failed+=("$name"); fi
    done
  }
  say "the screens and the door under Wine"
  phase "screens and door" run_interactive
fi

# Wine's server and the programs of the prefix (services, devices) run on after the
# programs that started them: their processor time is counted here, before they end.
wine_cpu=0
wine_processes_cpu() {
  local stat tick
  tick=$(getconf CLK_TCK)
  for stat in /proc/[0-9]*/environ; do
    { tr '\0' '\n' <"$stat"; } 2>/dev/null | grep -qxF "WINEPREFIX=$wine_prefix" || continue
    awk -v tick="$tick" '{ sub(/^.*\) /, ""); print ($12 + $13) / tick }' "${stat%/environ}/stat" 2>/dev/null
  done | awk '{ s += $1 } END { printf "%.0f", s }'
}
[ -z "$wine_prefix" ] || wine_cpu=$(wine_processes_cpu)

echo
echo "== what this run cost =="
printf '%s\n' "${costs[@]}"
children_cpu
if [ -n "$wine_prefix" ]; then
  printf '%-24s %6s        %6.0f s CPU\n' "Wine's own processes" "" "$wine_cpu"
  cpu=$(awk -v a="$cpu" -v b="$wine_cpu" 'BEGIN { print a + b }')
fi
printf '%-24s %6.0f s wall %6.0f s CPU\n' "whole run" "$SECONDS" "$cpu"
status=0
if [ "$run_tests" -eq 1 ]; then
  say "unit tests under Wine: $passed passed, $failed failed, $skipped skipped (the tests left out under Wine, and why: tests/windows/CMakeLists.txt; the whole output: $build/test-log.txt)"
  say "comparisons with the Linux build: $compared_ok of ${#comparisons[@]} identical${compared_failed[*]:+; DIFFERENT: ${compared_failed[*]}}"
  say "screens and door under Wine: $interactive_ok of ${#interactive[@]} passed${interactive_failed[*]:+; FAILED: ${interactive_failed[*]}}"
  [ "$failed" -eq 0 ] && [ ${#compared_failed[@]} -eq 0 ] && [ ${#interactive_failed[@]} -eq 0 ] || status=1
fi
[ "$status" -eq 0 ] || { say "FAILED"; exit 1; }
echo "$zip"

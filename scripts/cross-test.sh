#!/usr/bin/env bash
# The cross test: QNUTILS and KVDOOR built for another CPU Debian runs on, their unit tests
# run under qemu-user, and what they write compared with this host's build, byte for byte.
# The game's files are a fixed little-endian format, the same on every CPU.
#   scripts/cross-test.sh ARCH
# ARCH: armhf (32-bit ARM, unsigned char: 32-bit Raspberry Pi OS), arm64 (64-bit Pi OS) or
# s390x (big-endian).
#
# As root it installs what it needs (Debian's cross compilers and qemu-user) and registers
# qemu with binfmt_misc for the run, so that the tests start the programs built for ARCH
# as they would start them there; otherwise it names what is missing and fails.
# GoogleTest is built from Debian's source package with the cross compiler.
#
# Builds: build-cross-ARCH (the programs and the tests for ARCH) and build, the test
# command's plain build, as the reference (scripts/test.sh made it already in CI).
# Compared with the reference: a demo game's files; `reset --yes` with a fixed clock,
# before 2038 and after it; `settings`, `empires --json`, `empires --wide`, `check`,
# `bulletin`, `bulletin --html`; `check` on an empire file past 4 GiB (sparse); and the door
# file of every KVDOOR drop-file case. Each program runs through the guest's own loader
# from the cross compiler's sysroot; libfaketime preloaded into qemu fixes the clock.
#
# Not run here, and shown as skipped: the package tests (Debian's tools cannot find the
# libraries of another CPU without multiarch), the score page in Chromium, the terminal
# end-to-end tests in tmux. A cross run keeps no record of passed tests: every test runs
# again each time, and none stands for a native run. Ends with a line of counts; the
# exit status is 0 only when everything built without warnings, passed and was identical.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

arch=${1:-}
case $arch in
  armhf)
    triplet=arm-linux-gnueabihf processor=arm qemu=qemu-arm loader=ld-linux-armhf.so.3
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    ;;
  arm64)
    triplet=aarch64-linux-gnu processor=aarch64 qemu=qemu-aarch64 loader=ld-linux-aarch64.so.1
    magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    ;;
  s390x)
    triplet=s390x-linux-gnu processor=s390x qemu=qemu-s390x loader=ld64.so.1
    magic='\x7fELF\x02\x02\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x16'
    mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff'
    ;;
  *)
    echo "usage: scripts/cross-test.sh armhf|arm64|s390x" >&2
    exit 2
    ;;
esac
sysroot=/usr/$triplet
build=$src/build-cross-$arch
jobs=$(nproc 2>/dev/null || echo 2)
export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1
say() { echo "cross-test $arch: $*"; }

# Each phase's wall time and the CPU time of everything it ran (as scripts/test.sh).
# shellcheck source=scripts/phase_costs.sh
. scripts/phase_costs.sh
work=$(mktemp -d)
binfmt_entry=/proc/sys/fs/binfmt_misc/qnutils-cross-$arch
cleanup() {
  if [ -e "$binfmt_entry" ]; then echo -1 >"$binfmt_entry" || true; fi
  rm -rf "$work" "$cpu_file" "$build/passed-tests"
}
trap cleanup EXIT
phase() { measure "$1" 24 "${@:2}"; }

# --- what the run needs -------------------------------------------------------------
missing=()
have() { command -v "$1" >/dev/null 2>&1; }
have cmake || missing+=(cmake)
have ninja || missing+=(ninja-build)
have gcc || missing+=(gcc)
have "$triplet-g++" || missing+=("g++-$triplet")
have "$qemu" || missing+=(qemu-user)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null || missing+=(libfaketime)
have flock || missing+=(util-linux)
# shellcheck source=scripts/install_missing.sh
. scripts/install_missing.sh
install_missing "cross-test $arch" ${missing[@]+"${missing[@]}"}
faketime_lib=$(compgen -G "/usr/lib/*/faketime/libfaketime.so.1" | head -n 1)

# --- the builds ---------------------------------------------------------------------
# The reference: the test command's plain build, configured as scripts/test.sh does.
build_reference() {
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DQN_PACKAGE_CONTACT="QNUTILS test build <qnutils-test@example.org>" >/dev/null
  fi
  cmake --build build -j "$jobs" --target qnutils kvdoor qnutils-demo-game kvdoor_tests >"$work/reference.log" 2>&1 ||
    { cat "$work/reference.log"; return 1; }
}

# GoogleTest for ARCH, from Debian's source package, installed into the build folder.
build_googletest() {
  [ -f "$build/googletest/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=$processor \
    -DCMAKE_C_COMPILER="$triplet-gcc" -DCMAKE_CXX_COMPILER="$triplet-g++" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" -DCMAKE_CXX_FLAGS=-Wno-psabi \
    -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$build/googletest" >/dev/null
  cmake --build "$build/googletest-build" -j "$jobs" >/dev/null
  cmake --install "$build/googletest-build" >/dev/null
}

# nlohmann/json is headers alone: its own package configuration would put all of the
# host's /usr/include on the cross compiler's path, so the build gets a folder with just
# those headers.
nlohmann_package() {
  mkdir -p "$build/host-headers" "$build/nlohmann"
  ln -sfn /usr/include/nlohmann "$build/host-headers/nlohmann"
  local version
  version=$(awk '/#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR|PATCH) / { v = v (v == "" ? "" : ".") $3 } END { print v }' \
    /usr/include/nlohmann/detail/abi_macros.hpp /usr/include/nlohmann/json.hpp 2>/dev/null | head -n 1)
  cat >"$build/nlohmann/nlohmann_jsonConfig.cmake" <<EOF
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$build/host-headers")
EOF
  cat >"$build/nlohmann/nlohmann_jsonConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "${version:-3.2.0}")
set(PACKAGE_VERSION_COMPATIBLE TRUE)
EOF
}

# Everything for ARCH; its compiler's output is kept, and a warning fails the run. ABI
# notes (-Wpsabi: a parameter passed differently since GCC 7 on ARM) are about linking
# with code of older compilers, which nothing here does.
build_cross() {
  build_googletest
  nlohmann_package
  cmake -S . -B "$build" -G Ninja -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=$processor \
    -DCMAKE_CXX_COMPILER="$triplet-g++" \
    -DCMAKE_FIND_ROOT_PATH="$sysroot;$build/googletest" \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -Dnlohmann_json_DIR="$build/nlohmann" -DGTest_DIR="$build/googletest/lib/cmake/GTest" \
    -DTMUX_PROGRAM=TMUX_PROGRAM-NOTFOUND \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS=-Wno-psabi \
    -DQN_PACKAGE_CONTACT="QNUTILS test build <qnutils-test@example.org>" >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; return 1; }
  local status=0
  cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || status=$?
  warnings=$(grep -c 'warning:' "$build/build.log" || true)
  if [ "$status" -ne 0 ] || [ "$warnings" -ne 0 ]; then
    grep -B2 -A6 -E 'warning:|error:' "$build/build.log" | head -n 200
    return 1
  fi
}

mkdir -p "$build"
say "building the reference (build) and everything for $arch ($build)"
phase "reference build" build_reference
warnings=0
build_status=0
phase "cross build" build_cross || build_status=$?
say "cross build: $warnings warnings"
if [ "$build_status" -ne 0 ]; then
  printf '%s\n' "${costs[@]}"
  echo "cross-test $arch: the cross build failed"
  exit 1
fi

# --- qemu-user for the tests ----------------------------------------------------------
# The guest's programs start through a launcher registered for the run (see it for why).
launcher=$build/qemu-launcher
gcc -static -O2 -Wall -Wextra -DQEMU="\"$(command -v "$qemu")\"" -DLOADER="\"$sysroot/lib/$loader\"" \
  -DLIBRARIES="\"$sysroot/lib\"" scripts/cross/qemu_launcher.c -o "$launcher"
if [ "$(id -u)" -ne 0 ]; then
  echo "cross-test $arch: registering qemu with binfmt_misc for the tests needs root" >&2
  exit 1
fi
[ -f /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
if [ -e "$binfmt_entry" ]; then echo -1 >"$binfmt_entry"; fi
# P: the program's own argv[0]; O: the kernel opens the program (a descriptor closed on
# exec is gone by the time qemu would open it); F: the launcher is opened now.
echo ":qnutils-cross-$arch:M::$magic:$mask:$launcher:POF" >/proc/sys/fs/binfmt_misc/register

# --- the unit tests under qemu -------------------------------------------------------
skipped=()
not_built=()
skip_regex='^Install\.|ScorePageInBrowser'
skipped+=("Install.install, Install.deb, Install.package, Install.lintian (the package tests: Debian's tools find the libraries of another CPU only through multiarch)")
skipped+=("qnutils_cli_tests.ScorePageInBrowser (the score page in Chromium; the page's bytes are compared below)")
not_built+=("qnutils_e2e_tests (the terminal end-to-end tests in tmux)")
if grep -q 'libtinfo not found' "$build/configure.log"; then
  not_built+=("the terminfo reader's test in qnutils_tests (no libtinfo for $arch)")
fi
if grep -q 'libvterm not found' "$build/configure.log"; then
  not_built+=("wire_tests (no libvterm for $arch)")
fi

run_unit_tests() {
  rm -rf "$build/passed-tests" "$build/test-outcomes"
  (cd "$build" && QN_TEST_ALL=1 ctest --output-on-failure -j "$jobs" -E "$skip_regex") >"$work/ctest.log" 2>&1
}
say "running the unit tests under $qemu"
test_status=0
phase "unit tests under qemu" run_unit_tests || test_status=$?
cat "$work/ctest.log"
bash tests/outcomes.sh "$build" || true
rm -rf "$build/passed-tests"
passed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$work/ctest.log" || true)
failed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)|Not Run' "$work/ctest.log" || true)
ran_skipped=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped' "$work/ctest.log" || true)
[ "$test_status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1

# --- the same files and output as this host's build -------------------------------
# Each program as the reference runs it and as ARCH runs it, with the same fixed clock.
native() { env TZ=UTC FAKETIME="$clock" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$faketime_lib" "$@"; }
guest() {
  env TZ=UTC FAKETIME="$clock" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$faketime_lib" \
    "$qemu" -U LD_PRELOAD "$sysroot/lib/$loader" --library-path "$sysroot/lib" "$@"
}
same=0
different=0
# compare NAME: the folders $work/native/NAME and $work/guest/NAME, every file in them.
compare() {
  if diff -r "$work/native/$1" "$work/guest/$1" >"$work/diff" 2>&1; then
    same=$((same + 1))
    say "identical: $1"
  else
    different=$((different + 1))
    say "DIFFERENT: $1"
    head -n 20 "$work/diff"
  fi
}
# run SIDE NAME GAME ARGUMENT...: qnutils on a copy of the game, its output and its files.
run() {
  local side=$1 name=$2 game=$3 bin=build/qnutils/qnutils; shift 3
  local out=$work/$side/$name
  mkdir -p "$out"
  cp -a "$work/$side/$game/." "$out/game"
  [ "$side" = guest ] && bin=$build/qnutils/qnutils
  local status=0
  "$side" "$bin" -C "$out/game" "$@" >"$out/stdout" 2>"$out/stderr" || status=$?
  echo "$status" >"$out/exit-code"
}
compare_outputs() {
  clock="1996-03-01 06:00:00"
  local side name
  for side in native guest; do
    local maker=build/demo/qnutils-demo-game
    [ "$side" = guest ] && maker=$build/demo/qnutils-demo-game
    mkdir -p "$work/$side/demo"
    "$side" "$maker" "$work/$side/demo" >"$work/$side/demo.out" 2>&1
    run "$side" settings demo settings
    run "$side" empires-json demo empires --json
    run "$side" empires-wide demo empires --wide
    run "$side" check demo check
    run "$side" bulletin demo bulletin
    run "$side" bulletin-html demo bulletin --html
    run "$side" reset-1996 demo reset --yes
    # An empire file past 4 GiB: the records past the first ones are a hole.
    mkdir -p "$work/$side/large"
    cp -a "$work/$side/demo/." "$work/$side/large"
    truncate -s 5G "$work/$side/large/QN6REG.DAT"
    run "$side" large-check large check
    rm -rf "$work/$side/large" "$work/$side/large-check/game"
  done
  # The game clock after 2038, where a 32-bit time_t would have wrapped.
  clock="2041-07-04 21:30:15"
  for side in native guest; do run "$side" reset-2041 demo reset --yes; done
  for name in demo settings empires-json empires-wide check bulletin bulletin-html reset-1996 large-check reset-2041; do
    compare "$name"
  done
  # Each KVDOOR drop-file case's DOORFILE.KV.
  local filter='Kvdoor/*'
  mkdir -p "$work/native/doors" "$work/guest/doors"
  QN_KEEP_DOORS=$work/native/doors build/tests/kvdoor/kvdoor_tests --gtest_filter="$filter" >"$work/native/doors.log" 2>&1 ||
    { cat "$work/native/doors.log"; different=$((different + 1)); }
  QN_KEEP_DOORS=$work/guest/doors "$build/tests/kvdoor/kvdoor_tests" --gtest_filter="$filter" >"$work/guest/doors.log" 2>&1 ||
    { cat "$work/guest/doors.log"; different=$((different + 1)); }
  local doors
  doors=$(find "$work/native/doors" -type f | wc -l)
  say "KVDOOR drop-file cases: $doors door files"
  if [ "$doors" -eq 0 ]; then
    say "DIFFERENT: doors (no door file was kept)"
    different=$((different + 1))
  else
    compare doors
  fi
}
say "comparing a demo game's files and the subcommands' output with the reference"
phase "compared with x86-64" compare_outputs

echo
echo "== what this run cost =="
printf '%s\n' "${costs[@]}"
echo "== skipped =="
left_out=$(cd "$build" && ctest -N -R "$skip_regex" | grep -cE '^ *Test +#' || true)
total_skipped=$((ran_skipped + left_out))
printf 'skipped: %s\n' "${skipped[@]}"
printf 'not built for a cross run: %s\n' "${not_built[@]}"
echo
echo "cross-test $arch: $passed passed, $failed failed, $total_skipped skipped (ctest's tests under qemu-user);" \
  "$same identical, $different different (files and output against $(uname -m)); $warnings build warnings"
[ "$failed" -eq 0 ] && [ "$different" -eq 0 ] && [ "$warnings" -eq 0 ]

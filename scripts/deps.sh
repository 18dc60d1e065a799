#!/usr/bin/env bash
# Makes sure the tools the build and the tests need are here.
# As root it installs what is missing. Otherwise it names the packages to install, and fails
# where a required one is missing; an optional one missing (Chromium, lintian, clang's
# libFuzzer, and the tools that only make a build faster) is named with what is skipped
# without it, and the tests run.
set -euo pipefail

want_tests=${1:-}
missing=()
optional=()  # "package: what happens without it"
have() { command -v "$1" >/dev/null 2>&1; }

have cmake || missing+=(cmake)
have g++ || missing+=(g++)
have make || have ninja || missing+=(make)
# `qnutils empires --json` writes its JSON with nlohmann/json.
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
if [ "$want_tests" = "--tests" ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  have tmux || missing+=(tmux)
  compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null || missing+=(libfaketime)
  # The writer's picture test and its fuzz target decode its bytes with libvterm.
  [ -f /usr/include/vterm.h ] || missing+=(libvterm-dev)
  # The install tests render the manual pages and build the Debian package.
  have man || missing+=(man-db)
  have dpkg-shlibdeps || missing+=(dpkg-dev)
  # The byte benchmark (bench/ui.sh) measures against ncurses, and the terminfo reader is
  # checked against ncurses's terminfo library (libtinfo); the programs never link either.
  { [ -f /usr/include/term.h ] && { [ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/curses.h ]; }; } ||
    missing+=(libncurses-dev)
  # Debian's checker on the package.
  have lintian || optional+=("lintian: the package check Install.lintian is skipped")
  # The short fuzz run builds its targets with clang's libFuzzer, and the sanitizer build
  # is clang's where it has it.
  have clang++ || optional+=("clang: the sanitizer build is gcc's and the fuzz run is skipped")
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null ||
    optional+=("libclang-rt-dev: clang's libFuzzer; without it the sanitizer build is gcc's and the fuzz run is skipped")
  # The score page is loaded in a real browser (headless).
  have chromium || have chromium-browser || optional+=("chromium: the score page's browser tests are skipped")
  # The test builds are made by Ninja and linked by lld where they are installed: faster.
  have ninja || optional+=("ninja-build: the builds are made by make, slower")
  have ld.lld || optional+=("lld: the default linker links, slower")
fi

if [ ${#missing[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ]; then exit 0; fi

if [ "$(id -u)" -eq 0 ] && have apt-get; then
  wanted=("${missing[@]}")
  for o in "${optional[@]}"; do wanted+=("${o%%:*}"); done
  echo "Installing: ${wanted[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${wanted[@]}" >&2
  exit 0
fi
if [ ${#optional[@]} -gt 0 ]; then
  echo "Not installed, optional:" >&2
  printf '  %s\n' "${optional[@]}" >&2
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them first, for example: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

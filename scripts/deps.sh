#!/usr/bin/env bash
# Makes sure the tools the build and the tests need are here.
# As root it installs what is missing; otherwise it names the packages to install and fails.
set -euo pipefail

want_tests=${1:-}
missing=()
have() { command -v "$1" >/dev/null 2>&1; }

have cmake || missing+=(cmake)
have g++ || missing+=(g++)
have make || missing+=(make)
# `qnutils empires --json` writes its JSON with nlohmann/json.
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
if [ "$want_tests" = "--tests" ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  have tmux || missing+=(tmux)
  compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null || missing+=(libfaketime)
  # The install tests render the manual pages and build the Debian package.
  have man || missing+=(man-db)
  have dpkg-shlibdeps || missing+=(dpkg-dev)
  # Debian's checker on the package.
  have lintian || missing+=(lintian)
  # The test builds are made by Ninja where it is installed: a small rebuild takes less.
  have ninja || missing+=(ninja-build)
  # The test builds link with lld where it is installed (faster than the default linker).
  have ld.lld || missing+=(lld)
  # The short fuzz run builds its targets with clang's libFuzzer.
  have clang++ || missing+=(clang)
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a" >/dev/null || missing+=(libclang-rt-dev)
  # The score page is loaded in a real browser (headless).
  have chromium || have chromium-browser || missing+=(chromium)
  # The writer's picture test and its fuzz target decode its bytes with libvterm.
  [ -f /usr/include/vterm.h ] || missing+=(libvterm-dev)
  # The byte benchmark (bench/ui.sh) measures against ncurses, and the terminfo reader is
  # checked against ncurses's terminfo library (libtinfo); the programs never link either.
  { [ -f /usr/include/term.h ] && { [ -f /usr/include/ncursesw/curses.h ] || [ -f /usr/include/curses.h ]; }; } ||
    missing+=(libncurses-dev)
fi

if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

if [ "$(id -u)" -eq 0 ] && have apt-get; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${missing[@]}" >&2
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them first, for example: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

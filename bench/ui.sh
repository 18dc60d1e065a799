#!/usr/bin/env bash
# Report: bytes on the wire for a sysop's session against ncurses, and time to the first
# full screen against a minimal program.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target qnutils benchmarks >/dev/null
# Both start the program in a folder of their own, where it makes its game files.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
echo "== bytes on the wire for a sysop's session: ncurses (xterm-256color) and QNUTILS =="
if [ -x build/bench/session_bytes ]; then
  (cd "$demo" && "$OLDPWD/build/bench/session_bytes")
else
  echo "skipped: ncurses (libncurses-dev) is not installed"
fi
echo "== time from start to the first full screen (80x25 pty) =="
(cd "$demo" && "$OLDPWD/build/bench/first_screen" 30 "$OLDPWD/build/qnutils/qnutils")
build/bench/first_screen 30 build/bench/minimal_screen

#!/usr/bin/env bash
# Report: terminal bytes for screen changes, and time to the first full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target qnutils benchmarks >/dev/null
# Both start the program in the current directory, where it makes its names file.
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
echo "== bytes written to the terminal =="
(cd "$demo" && "$OLDPWD/build/bench/ui_bytes")
echo "== time from start to the first full screen (80x25 pty) =="
(cd "$demo" && "$OLDPWD/build/bench/first_screen" 30 "$OLDPWD/build/qnutils/qnutils")
build/bench/first_screen 30 build/bench/minimal_screen

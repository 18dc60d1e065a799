#!/usr/bin/env bash
# Makes the web score page of a game directory (qnutils bulletin --html) and a picture of
# it taken by headless Chromium:
#   scripts/score_page_shot.sh GAME_DIR OUT.png [WIDTH,HEIGHT]   (default 1024,820)
# QNUTILS names the program to use; by default it is built in build-demo/.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 GAME_DIR OUT.png [WIDTH,HEIGHT]" >&2
  exit 2
fi
src="$(cd "$(dirname "$0")/.." && pwd)"
game=$1
out="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
size=${3:-1024,820}

qnutils=${QNUTILS:-}
if [ -z "$qnutils" ]; then
  cmake -S "$src" -B "$src/build-demo" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_TESTS=OFF >/dev/null
  cmake --build "$src/build-demo" -j "$(nproc 2>/dev/null || echo 2)" --target qnutils >/dev/null
  qnutils="$src/build-demo/qnutils/qnutils"
fi
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "$0: no Chromium found (apt-get install chromium)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$qnutils" -C "$game" bulletin --html -o "$work/standings.html"
# Chromium's sandbox refuses to run as root; the page is our own and runs no script.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
HOME="$work" timeout --kill-after=10 60 "$browser" --headless "${sandbox[@]}" --disable-gpu --disable-quic \
  --no-first-run --disable-background-networking --disable-component-update --disable-sync \
  --hide-scrollbars --user-data-dir="$work/profile" --window-size="$size" --screenshot="$out" \
  "file://$work/standings.html" >/dev/null 2>"$work/browser.log" || {
  cat "$work/browser.log" >&2
  exit 1
}
[ -s "$out" ] && echo "$out"

#!/usr/bin/env bash
# Builds QNUTILS and starts it in a demo game directory outside the source tree. On
# first use the directory gets a small game with players (see README.md); a game that is
# there already is never touched.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
"$src/scripts/deps.sh"
cmake -S "$src" -B "$src/build-demo" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_TESTS=OFF >/dev/null
cmake --build "$src/build-demo" -j "$(nproc 2>/dev/null || echo 2)" --target qnutils qnutils-demo-game >/dev/null
demo="${QNUTILS_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/qnutils-demo}"
mkdir -p "$demo"
"$src/build-demo/demo/qnutils-demo-game" "$demo"
cd "$demo"
exec "$src/build-demo/qnutils/qnutils"

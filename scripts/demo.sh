#!/usr/bin/env bash
# Builds QNUTILS and starts it in a demo game directory outside the source tree
# (made on first use; QNUTILS creates its data files there).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
"$src/scripts/deps.sh"
cmake -S "$src" -B "$src/build-demo" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_TESTS=OFF >/dev/null
cmake --build "$src/build-demo" -j "$(nproc 2>/dev/null || echo 2)" --target qnutils >/dev/null
demo="${QNUTILS_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/qnutils-demo}"
mkdir -p "$demo"
cd "$demo"
exec "$src/build-demo/qnutils/qnutils"

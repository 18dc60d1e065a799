#!/usr/bin/env bash
# Builds QNUTILS and starts it in a demo game directory outside the source tree. On
# first use the directory gets a small game with players (see README.md); a game that is
# there already is never touched. Says what it does at each step, and the build shows its
# progress: the first build takes minutes.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
say() { echo "demo: $*" >&2; }

say "checking the tools the build needs (scripts/deps.sh)"
"$src/scripts/deps.sh"

build="$src/build-demo"
generator=()
# Ninja shows one progress line; a build folder keeps the generator it was made with.
if command -v ninja >/dev/null && [ ! -f "$build/CMakeCache.txt" ]; then generator=(-G Ninja); fi
say "configuring the build in $build"
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQN_TESTS=OFF >/dev/null
say "building qnutils (the first build takes a few minutes; later ones, seconds)"
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target qnutils qnutils-demo-game

demo="${QNUTILS_DEMO_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/qnutils-demo}"
mkdir -p "$demo"
"$build/demo/qnutils-demo-game" "$demo"
say "starting qnutils on $demo"
exec "$build/qnutils/qnutils" -C "$demo"

#!/usr/bin/env bash
# scripts/demo.sh says what it does at each step and lets the build show its progress, then
# starts qnutils on the demo game with -C. Run on a copy of the script with a stand-in for
# cmake that "builds" in an instant, so the test costs no build.
#   demo_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-demo-script.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/src/scripts" "$work/bin"
cp "$source_dir/scripts/demo.sh" "$work/src/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/src/scripts/deps.sh"
# The stand-in cmake: a configure leaves a cache, a build prints progress as Ninja does and
# leaves programs that say how they were started.
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
set -eu
if [ "$1" = --build ]; then
  build=$2
  mkdir -p "$build/qnutils" "$build/demo"
  printf '#!/bin/sh\necho "qnutils $*"\n' >"$build/qnutils/qnutils"
  printf '#!/bin/sh\necho "$1: a demo game"\n' >"$build/demo/qnutils-demo-game"
  chmod +x "$build/qnutils/qnutils" "$build/demo/qnutils-demo-game"
  echo "[1/2] Building CXX object qnutils/main.cpp.o"
  echo "[2/2] Linking CXX executable qnutils/qnutils"
else
  while [ "$1" != -B ]; do shift; done
  mkdir -p "$2" && touch "$2/CMakeCache.txt"
  echo "-- Build files have been written to: $2"
fi
STUB
chmod +x "$work/bin/cmake" "$work/src/scripts/deps.sh"

demo=$work/game
PATH="$work/bin:$PATH" QNUTILS_DEMO_DIR=$demo bash "$work/src/scripts/demo.sh" </dev/null >"$work/out" 2>"$work/err" ||
  fail "demo.sh ended with exit code $?: $(cat "$work/err")"

expected="demo: checking the tools the build needs (scripts/deps.sh)
demo: configuring the build in $work/src/build-demo
demo: building qnutils (the first build takes a few minutes; later ones, seconds)
demo: starting qnutils on $demo"
[ "$(cat "$work/err")" = "$expected" ] || fail "demo.sh said: $(cat "$work/err")"
# The build's own progress reaches the sysop; only the configure's chatter is kept back.
grep -qxF "[2/2] Linking CXX executable qnutils/qnutils" "$work/out" || fail "no build progress: $(cat "$work/out")"
! grep -q "Build files have been written" "$work/out" || fail "the configure's output was shown"
[ "$(tail -n 1 "$work/out")" = "qnutils -C $demo" ] || fail "qnutils was started as: $(tail -n 1 "$work/out")"
echo "demo.sh: says each step, shows the build, starts qnutils -C on the demo game"

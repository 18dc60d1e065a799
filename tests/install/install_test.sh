#!/usr/bin/env bash
# Installs the build the way a sysop would, into a temporary place of its own, and checks that
# the installed programs run and their manual pages render.
#   install_test.sh install BUILD_DIR   cmake --install into a temporary prefix
#   install_test.sh package BUILD_DIR   cpack -G DEB, then the package's files unpacked
set -euo pipefail
mode=$1
build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run_logged() {
  "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "$*"; }
}

case $mode in
  install)
    run_logged cmake --install "$build" --prefix "$work/prefix"
    root=$work/prefix
    ;;
  package)
    run_logged cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg"
    debs=("$work"/pkg/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
    [ "$(dpkg-deb -f "${debs[0]}" Package)" = qnutils ] || fail "package name"
    dpkg-deb -x "${debs[0]}" "$work/unpacked"
    root=$work/unpacked/usr
    ;;
  *) fail "unknown mode $mode" ;;
esac

# KVDOOR: the help text and exit code 0; the ready setup files beside it.
help=$("$root/bin/kvdoor" help) || fail "kvdoor help ended with exit code $?"
[ "$(head -n 1 <<<"$help")" = "KVDOOR 3.1 converts a BBS door file into the Kelvane door format" ] ||
  fail "kvdoor help printed: $help"
for preset in DOORSYS.KV DOORSY31.KV DORINFO1.KV DOOR32.KV CHAINTXT.KV CALLINFO.KV README.md; do
  [ -s "$root/share/kvdoor/presets/$preset" ] || fail "preset $preset not installed"
done

# QNUTILS without any terminal (setsid: no controlling terminal, so no /dev/tty either):
# one line on standard error, exit code 1, and no game file touched.
mkdir "$work/game"
code=0
(cd "$work/game" && setsid -w "$root/bin/qnutils" </dev/null >"$work/qnutils.out" 2>"$work/qnutils.err") || code=$?
[ "$code" -eq 1 ] || fail "qnutils without a terminal ended with exit code $code"
[ ! -s "$work/qnutils.out" ] || fail "qnutils wrote on standard output: $(cat "$work/qnutils.out")"
[ "$(wc -l <"$work/qnutils.err")" -eq 1 ] && grep -q "needs a terminal" "$work/qnutils.err" ||
  fail "qnutils said: $(cat "$work/qnutils.err")"
[ -z "$(ls -A "$work/game")" ] || fail "qnutils left files: $(ls -A "$work/game")"

# The manual pages, found by man in the installed tree and rendered without a warning.
command -v man >/dev/null || fail "man is missing (package man-db)"
check_page() {
  local page=$1
  shift
  MANWIDTH=80 man --warnings=w -M "$root/share/man" "$page" >"$work/$page.txt" 2>"$work/$page.err" ||
    fail "man $page: $(cat "$work/$page.err")"
  [ ! -s "$work/$page.err" ] || fail "man $page warned: $(cat "$work/$page.err")"
  # Justified lines carry extra spaces between words.
  tr -s ' ' <"$work/$page.txt" >"$work/$page.words"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$page.words" || fail "man $page lacks \"$text\""
  done
}
check_page qnutils "qnutils - sysop utility" SYNOPSIS FILES "EXIT STATUS" SIGNALS ENVIRONMENT ESCDELAY
check_page kvdoor "kvdoor - convert a BBS drop file" SYNOPSIS FILES "EXIT STATUS" SIGNALS ENVIRONMENT DOORFILE.KV
echo "$mode: both programs run, both pages render"

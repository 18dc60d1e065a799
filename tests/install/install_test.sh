#!/usr/bin/env bash
# Installs the build the way a sysop would, into a temporary place of its own, and checks that
# the installed programs run and their manual pages render.
#   install_test.sh install BUILD_DIR VERSION CONTACT   cmake --install into a temporary prefix
#   install_test.sh deb BUILD_DIR VERSION CONTACT       cpack -G DEB into BUILD_DIR/install-test/
#   install_test.sh package BUILD_DIR VERSION CONTACT   that package's files unpacked
#   install_test.sh lintian BUILD_DIR VERSION CONTACT   Debian's checker on that package
# VERSION is the project's version, CONTACT the package's maintainer the build was
# configured with (-DQN_PACKAGE_CONTACT); without one there is no package to make, and
# the package's tests are skipped (exit code 77).
set -euo pipefail
mode=$1
build=$2
version=$3
contact=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/qn-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run_logged() {
  "$@" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "$*"; }
}

# The reason goes into the run's outcomes too (tests/outcomes.sh).
outcome=$build/test-outcomes/Install.$mode
mkdir -p "$(dirname "$outcome")"
rm -f "$outcome"
skip() {
  echo "SKIPPED: $*"
  echo "skipped: $*" >"$outcome"
  exit 77
}
# The package is made once a build (mode deb) and looked at by the package and lintian modes.
debs_dir=$build/install-test
find_deb() {
  [ -n "$contact" ] || skip "configure with -DQN_PACKAGE_CONTACT=\"Name <address>\" to make the Debian package"
  debs=("$debs_dir"/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $debs_dir, found: ${debs[*]}"
  deb=${debs[0]}
}

case $mode in
  deb)
    [ -n "$contact" ] || skip "configure with -DQN_PACKAGE_CONTACT=\"Name <address>\" to make the Debian package"
    rm -rf "$debs_dir"
    run_logged cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg"
    mkdir -p "$debs_dir"
    mv "$work"/pkg/*.deb "$debs_dir"/
    echo "deb: $(ls "$debs_dir")"
    exit 0
    ;;
  lintian)
    command -v lintian >/dev/null || skip "lintian is missing (package lintian; scripts/deps.sh --tests installs it)"
    find_deb
    as_root=()
    [ "$(id -u)" -ne 0 ] || as_root=(--allow-root)
    # Every tag of error or warning level fails; the lower levels are shown only.
    if ! lintian "${as_root[@]}" --fail-on error,warning --display-info "$deb" >"$work/lintian" 2>&1; then
      cat "$work/lintian" >&2
      fail "lintian found errors or warnings"
    fi
    cat "$work/lintian"
    echo "lintian: no error, no warning"
    exit 0
    ;;
  install)
    run_logged cmake --install "$build" --prefix "$work/prefix"
    root=$work/prefix
    # What speaks of the Debian package alone stays in the package.
    for debian_only in share/lintian share/doc/qnutils/changelog.Debian.gz; do
      [ ! -e "$root/$debian_only" ] || fail "a plain install has $debian_only"
    done
    ;;
  package)
    find_deb
    [ "$(dpkg-deb -f "$deb" Package)" = qnutils ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
    [ "$(dpkg-deb -f "$deb" Maintainer)" = "$contact" ] || fail "maintainer $(dpkg-deb -f "$deb" Maintainer)"
    dpkg-deb -x "$deb" "$work/unpacked"
    root=$work/unpacked/usr
    # The licence in Debian's machine-readable form, and the changelog of this version.
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
      "$root/share/doc/qnutils/copyright" || fail "copyright file"
    zcat "$root/share/doc/qnutils/changelog.Debian.gz" | head -n 1 | grep -qF "qnutils ($version-1) " ||
      fail "changelog: $(zcat "$root/share/doc/qnutils/changelog.Debian.gz" | head -n 1)"
    [ -s "$root/share/lintian/overrides/qnutils" ] || fail "no lintian overrides in the package"
    ;;
  *) fail "unknown mode $mode" ;;
esac

# The one version, in the program and in both manual pages' headers.
[ "$("$root/bin/qnutils" --version)" = "qnutils $version" ] || fail "qnutils --version: $("$root/bin/qnutils" --version)"
for page in qnutils kvdoor kvdoor-door; do
  zcat "$root/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"qnutils $version\"" || fail "man $page: no version"
done

# The sysop's guides, under the package's doc folder.
for guide in README.md bbs.md; do
  zcat "$root/share/doc/qnutils/$guide.gz" >"$work/$guide" || fail "guide $guide not installed"
  head -n 1 "$work/$guide" | grep -q "^# " || fail "guide $guide: $(head -n 1 "$work/$guide")"
done

# KVDOOR: the help text and exit code 0; the ready setup files beside it.
help=$("$root/bin/kvdoor" help) || fail "kvdoor help ended with exit code $?"
[ "$(head -n 1 <<<"$help")" = "KVDOOR 3.1 converts a BBS door file into the Kelvane door format" ] ||
  fail "kvdoor help printed: $help"
for preset in DOORSYS.KV DOORSY31.KV DORINFO1.KV DOOR32.KV CHAINTXT.KV CALLINFO.KV README.md; do
  [ -s "$root/share/kvdoor/presets/$preset" ] || fail "preset $preset not installed"
done
# The door program, and where door entries call it under share/: a script, nothing compiled.
"$root/bin/kvdoor-door" --help | grep -q "^usage: kvdoor-door " || fail "kvdoor-door --help"
"$root/share/kvdoor/kvdoor-door" -h | grep -q "^usage: kvdoor-door " || fail "share/kvdoor/kvdoor-door not runnable"
head -c 2 "$root/share/kvdoor/kvdoor-door" | grep -q '^#!' || fail "share/kvdoor/kvdoor-door is not a script"
ln -s "$root/share/kvdoor/kvdoor-door" "$work/door-entry"
"$work/door-entry" --help | grep -q "^usage: kvdoor-door " || fail "a link to share/kvdoor/kvdoor-door not runnable"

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
  # No option's brackets open on one line and close on the next: a synopsis line or a tag
  # broken at 80 columns.
  awk '{ o = gsub(/\[/, "["); c = gsub(/\]/, "]"); if (o != c) { print; bad = 1 } } END { exit bad }' \
    "$work/$page.txt" >"$work/$page.broken" || fail "man $page breaks brackets over lines: $(cat "$work/$page.broken")"
  # The exit statuses in increasing order (128+N counted as 129).
  awk '/^[A-Z]/ { inside = ($0 == "EXIT STATUS") } inside && /^       [0-9]/ {
         split($1, part, "+"); n = part[1] + (part[2] != "" ? 1 : 0)
         if (n <= last && seen) bad = 1; last = n; seen = 1; printf "%s ", $1 }
       END { exit bad || !seen }' "$work/$page.txt" >"$work/$page.statuses" ||
    fail "man $page: exit statuses out of order or missing: $(cat "$work/$page.statuses")"
}
check_page qnutils "qnutils - sysop utility" SYNOPSIS FILES "EXIT STATUS" SIGNALS ENVIRONMENT ESCDELAY
check_page kvdoor "kvdoor - convert a BBS drop file" SYNOPSIS FILES "EXIT STATUS" SIGNALS ENVIRONMENT DOORFILE.KV
check_page kvdoor-door "kvdoor-door - let one caller at a time" SYNOPSIS OPTIONS "EXIT STATUS" ENVIRONMENT KVDOOR.LCK
echo "$mode: the programs run, their pages render"

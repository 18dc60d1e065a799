#!/usr/bin/env bash
# PROGRAM.exe [ARGUMENT...] under Wine, in the prefix scripts/windows.sh made for its run
# (QN_WINE, WINEPREFIX): its exit code, and its output with the CR of each CR LF dropped,
# as tests/unless_passed.sh reads GoogleTest's lines.
set -o pipefail
"${QN_WINE:?run by scripts/windows.sh --test}" "$@" </dev/null 2>&1 | sed 's/\r$//'

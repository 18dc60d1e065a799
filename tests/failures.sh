#!/usr/bin/env bash
# The failures of one or more ctest runs, short: each failing test once, with what it said
# when it failed (for a GoogleTest test, the lines between its RUN and FAILED lines; for a
# test that died, or a script, its last lines), then one list of the failing tests of every
# run. A test that fails alike in several builds is shown once, and a difference already
# shown (an end-to-end test that compares the same picture as a unit test) is not shown
# again. The full output stays in the logs.
#   failures.sh NAME=LOG [NAME=LOG...]
# LOG is the output of `ctest --output-on-failure`; NAME names its build in the list.
set -euo pipefail
args=()
for pair in "$@"; do
  [ -f "${pair#*=}" ] && args+=("${pair%%=*}" "${pair#*=}")
done
[ ${#args[@]} -gt 0 ] || exit 0
names=()
logs=()
for ((i = 0; i < ${#args[@]}; i += 2)); do
  names+=("${args[i]}")
  logs+=("${args[i+1]}")
done
awk -v tail_lines=12 -v names="${names[*]}" '
  function flush_test(   i, body, start) {
    # A GoogleTest test that began and never ended: the program died in it.
    if (test != "") { failed_test(test " (died)", 1); test = "" }
  }
  function failed_test(name, died,   i, start, key, text) {
    start = died && n > tail_lines ? n - tail_lines + 1 : 1
    text = ""
    for (i = start; i <= n; i++) {
      line = lines[i]
      if (line ~ /^\[ *(RUN|OK|FAILED|SKIPPED) *\]/) continue
      text = text "    " line "\n"
    }
    record(name, text)
  }
  function record(name, text,   key, norm) {
    key = name
    if (!(key in where)) { order[++count] = key; where[key] = build; body[key] = text }
    else if (index(where[key], build) == 0) where[key] = where[key] ", " build
    failing[build] = failing[build] (failing[build] == "" ? "" : ", ") name
  }
  function end_entry() {
    if (!in_failed) return
    flush_test()
    if (!gtest) {
      n = 0
      for (i = (m > tail_lines ? m - tail_lines + 1 : 1); i <= m; i++) lines[++n] = all[i]
      failed_test(entry, 0)
    }
    in_failed = 0
  }
  BEGIN { builds = split(names, build_name, " ") }
  FNR == 1 { end_entry(); build = build_name[++file] }
  # A ctest result line: "  3/40 Test  #3: name .....***Failed    1.2 sec".
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    end_entry()
    if ($0 ~ /\*\*\*|Failed|Timeout|Exception/ && $0 !~ /Passed|Skipped|Not Run/) {
      entry = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", entry); sub(/ \.+.*$/, "", entry)
      in_failed = 1; gtest = 0; m = 0; n = 0; test = ""
    }
    next
  }
  /^(The following tests FAILED|[0-9]+% tests passed|Total Test time)/ { end_entry(); next }
  !in_failed { next }
  { all[++m] = $0 }
  /^\[ RUN      \] / { gtest = 1; flush_test(); test = $4; n = 0; next }
  /^\[       OK \] / { test = ""; n = 0; next }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { test = ""; n = 0; next }
  /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { if (test != "") failed_test(test, 0); test = ""; n = 0; next }
  test != "" { lines[++n] = $0 }
  END {
    end_entry()
    shown_count = 0
    for (i = 1; i <= count; i++) {
      key = order[i]
      # The same failure under another name is said once: the same text, or for a picture
      # the same rows from "expected:" on, whoever compared them.
      norm = body[key]; gsub(/[^ \n]*:[0-9]+: Failure\n/, "", norm)
      at = index(norm, "    expected:\n")
      if (at > 0) {
        norm = substr(norm, at)
        end = index(norm, "\n    \n"); if (end > 0) norm = substr(norm, 1, end)
      }
      print key " (" where[key] "):"
      if (norm in seen) print "    the same difference as " seen[norm]
      else { printf "%s", body[key]; seen[norm] = key }
    }
    print ""
    print "Failing tests:"
    for (b = 1; b <= builds; b++)
      if (build_name[b] in failing) print "  " build_name[b] ": " failing[build_name[b]]
  }
' "${logs[@]}"

#!/usr/bin/env bash
# A short timing report for KVDOOR (not a test):
#  1. one conversion of a 52-line DOOR.SYS, beside starting and ending /bin/true;
#  2. a setup file naming line 2147483647 for every value, on a 1 MB drop file.
# KVDOOR=path picks the binary (default build/kvdoor/kvdoor, built if missing);
# RUNS and BIG_RUNS set how many runs are averaged.
set -euo pipefail
cd "$(dirname "$0")/.."

kvdoor=${KVDOOR:-build/kvdoor/kvdoor}
if [ ! -x "$kvdoor" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j2 --target kvdoor >/dev/null
fi
kvdoor=$(realpath "$kvdoor")
runs=${RUNS:-200}
big_runs=${BIG_RUNS:-20}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Microseconds per run of a command, averaged over $1 runs in the current directory.
per_run() {
  local n=$1; shift
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < n; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / n / 1000))
}

# A 52-line DOOR.SYS as a DOS BBS writes it (CR LF), mapped the usual way.
mkdir "$work/small"
for i in $(seq 1 52); do
  case $i in
    1) line="COM2:" ;; 2) line="19200" ;; 10) line="Arnold Quibble" ;; 19) line="45" ;;
    20) line="GR" ;; 21) line="24" ;; *) line="field $i" ;;
  esac
  printf '%s\r\n' "$line"
done >"$work/small/DOOR.SYS"
printf 'DOOR.SYS\r\n10\r\n0\r\n20\r\n20\r\n21\r\n2\r\n1\r\n19\r\n' >"$work/small/SETUP.KV"

# A 1 MB drop file whose last line is the caller; every setup line asks for
# line 2147483647, which lies far beyond its end.
mkdir "$work/big"
{
  awk 'BEGIN { for (i = 1; i <= 16383; i++) printf "drop-file line %08d, sixty-four bytes with its CR LF .....\r\n", i }'
  printf 'LAST CALLER\r\n'
} >"$work/big/BBS.DAT"
printf 'BBS.DAT\r\n' >"$work/big/SETUP.KV"
for _ in $(seq 2 9); do printf '2147483647\r\n' >>"$work/big/SETUP.KV"; done

cd "$work/small"
"$kvdoor" >/dev/null
head -n 1 DOORFILE.KV | grep -q 'Arnold Quibble' || { echo "52-line conversion gave a wrong door file" >&2; exit 1; }
true_us=$(per_run "$runs" /bin/true)
small_us=$(per_run "$runs" "$kvdoor")

cd "$work/big"
"$kvdoor" >/dev/null
head -n 1 DOORFILE.KV | grep -q 'LAST CALLER' || { echo "line 2147483647 did not give the last line" >&2; exit 1; }
big_size=$(stat -c %s BBS.DAT)
big_us=$(per_run "$big_runs" "$kvdoor")

echo "KVDOOR timing ($(basename "$kvdoor"), averages)"
printf '  start and end /bin/true               %8d us per run (%d runs)\n' "$true_us" "$runs"
printf '  52-line DOOR.SYS conversion           %8d us per run (%d runs), %d us more than /bin/true\n' \
  "$small_us" "$runs" "$((small_us - true_us))"
printf '  line 2147483647 on a %d-byte file %8d us per run (%d runs)\n' "$big_size" "$big_us" "$big_runs"

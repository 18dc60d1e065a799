# Sourced by the test scripts: each phase's wall time and the CPU time (user + sys) of
# everything it ran. The caller removes "$cpu_file" when it ends.
costs=()
cpu_file=$(mktemp)
# Sets cpu to the user + sys seconds of this shell's finished children, from bash's
# `times` (run in this shell: in a subshell it would count the subshell's children).
children_cpu() {
  times >"$cpu_file"
  cpu=$(awk 'END { for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] } print s }' "$cpu_file")
}
# measure NAME WIDTH COMMAND...: runs COMMAND and adds its line, NAME padded to WIDTH, to
# costs; returns COMMAND's status.
measure() {
  local name=$1 width=$2 t0 c0 status=0; shift 2
  t0=$(date +%s.%N); children_cpu; c0=$cpu
  "$@" || status=$?
  children_cpu
  costs+=("$(awk -v n="$name" -v w="$width" -v t0="$t0" -v t1="$(date +%s.%N)" -v c0="$c0" -v c1="$cpu" \
    'BEGIN { printf "%-*s %6.0f s wall %6.0f s CPU", w, n, t1 - t0, c1 - c0 }')")
  return "$status"
}

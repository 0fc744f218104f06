# Sourced by bench/run.sh and bench/process.sh: the processor that every timed run is pinned to.
#
# BENCH_CPU when set; otherwise the highest one this process may run on. Under an affinity mask
# (`taskset -c 13,14 bench/run.sh`) that is 14, where nproc - 1 would be 1, a processor outside
# the set. A BENCH_CPU outside the set makes taskset, and so the run, fail at once.
bench_cpu() {
  if [[ -n ${BENCH_CPU:-} ]]; then
    echo "$BENCH_CPU"
    return
  fi
  local allowed
  allowed=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status 2>/dev/null)
  [[ -n $allowed ]] || allowed=$(taskset -pc $$ | sed 's/.*: *//')
  # The last entry of a list such as 0-3,8,13-14, and the last processor of that entry.
  allowed=${allowed##*,}
  echo "${allowed##*-}"
}

# The command prefix that pins a run, or nothing where taskset is missing.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c "$(bench_cpu)"); fi

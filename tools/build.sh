#!/usr/bin/env bash
# Configures (when not yet, or with other options) and builds one build folder:
#   tools/build.sh DIR [cmake options...] [--target NAME...]
# Without --target everything is built (tests and benchmarks included). Configure warnings
# (a missing font package, say) stay visible; its routine status lines do not.
# Prints the wall time and the CPU seconds (configure and compile, every process) it took.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
options=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then targets+=(--target "$2"); shift 2; else options+=("$1"); shift; fi
done
start=$(date +%s)
# A folder configured with the same options is not configured again: the build re-runs the
# configure by itself when a CMake file (or a globbed folder) changed.
stamp=$dir/.configured-with
wanted=$(printf '%s\n' ${options[@]+"${options[@]}"})
if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$wanted" ]; then
  rm -f "$stamp"
  cmake -S "$top" -B "$dir" -G Ninja --log-level=NOTICE ${options[@]+"${options[@]}"}
  printf '%s' "$wanted" >"$stamp"
fi
jobs=${GE_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs" "${targets[@]}"
# The second line of `times` is what the finished children used, compilers included; it is
# written from this shell (a pipe would run it in a fresh subshell that has no children yet).
usage=$(mktemp)
times >"$usage"
cpu=$(awk 'NR == 2 {
  total = 0
  for (i = 1; i <= 2; i++) { split($i, p, "m"); total += p[1] * 60 + p[2] }
  printf "%.0f", total
}' "$usage")
rm -f "$usage"
echo "build of $dir took $(( $(date +%s) - start )) s wall, $cpu s CPU (GE_JOBS=$jobs)"

#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh DIR [cmake options...] [--target NAME...]
# Without --target everything is built (tests and benchmarks included). Configure warnings
# (a missing font package, say) stay visible; its routine status lines do not.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
options=(); targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then targets+=(--target "$2"); shift 2; else options+=("$1"); shift; fi
done
start=$(date +%s)
cmake -S "$top" -B "$dir" -G Ninja --log-level=NOTICE "${options[@]}"
jobs=${GE_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs" "${targets[@]}"
echo "build of $dir took $(( $(date +%s) - start )) s"

#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh DIR [cmake options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
start=$(date +%s)
cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
jobs=${GE_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs"
echo "build of $dir took $(( $(date +%s) - start )) s"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a while:
#   tools/fuzz.sh [seconds per target, default 60] [target name filter]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
filter=${2:-}
dir="$top/build-fuzz"
# The packet target's scrambler constants: the fuzz executables sit beside no resource tree.
export PLAZA_PROTOCOL_FILE=${PLAZA_PROTOCOL_FILE:-$top/res/platform/protocol.json}
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DGE_FUZZ=ON -DGE_BENCH=OFF -DGE_UNITY=ON >/dev/null
mapfile -t targets < <(cd "$top/fuzz" && ls *.cpp | sed 's/\.cpp$//' | grep -- "$filter")
for t in "${targets[@]}"; do
  cmake --build "$dir" -j "${GE_JOBS:-$(nproc)}" --target "fuzz_$t"
  mkdir -p "$dir/corpus/$t"
  echo "fuzzing $t for ${seconds}s"
  "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 "$dir/corpus/$t"
done

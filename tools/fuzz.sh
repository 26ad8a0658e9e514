#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a while:
#   tools/fuzz.sh [seconds per target, default 60] [target name filter]
# A target starts from its seeds (written by tools/gen_fuzz_seeds.py into build-fuzz/seeds/) and
# uses fuzz/<target>.dict when there is one; what it finds stays in build-fuzz/corpus/<target>.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
filter=${2:-}
dir="$top/build-fuzz"
# The packet target's scrambler constants: the fuzz executables sit beside no resource tree.
export PLAZA_PROTOCOL_FILE=${PLAZA_PROTOCOL_FILE:-$top/res/platform/protocol.json}
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DGE_FUZZ=ON -DGE_BENCH=OFF -DGE_UNITY=ON >/dev/null
python3 "$top/tools/gen_fuzz_seeds.py" "$dir/seeds"
mapfile -t targets < <(cd "$top/fuzz" && ls *.cpp | sed 's/\.cpp$//' | grep -- "$filter")
for t in "${targets[@]}"; do
  cmake --build "$dir" -j "${GE_JOBS:-$(nproc)}" --target "fuzz_$t"
  mkdir -p "$dir/corpus/$t" "$dir/artifacts"
  # Crashing and slow inputs land in build-fuzz/artifacts/, not in the working folder.
  args=(-max_total_time="$seconds" -max_len=65536 -artifact_prefix="$dir/artifacts/$t-")
  [ -f "$top/fuzz/$t.dict" ] && args+=(-dict="$top/fuzz/$t.dict")
  corpora=("$dir/corpus/$t")
  [ -d "$dir/seeds/$t" ] && corpora+=("$dir/seeds/$t")
  echo "fuzzing $t for ${seconds}s"
  "$dir/fuzz/fuzz_$t" "${args[@]}" "${corpora[@]}"
done

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a while:
#   tools/fuzz.sh [seconds per target, default 60] [target name filter]
# A target starts from its seeds (written by tools/gen_fuzz_seeds.py and, for the sound files,
# fuzz/seeds/SoundSeeds.cpp into build-fuzz/seeds/) and
# uses fuzz/<target>.dict when there is one; what it finds stays in build-fuzz/corpus/<target>.
# GE_FUZZ_JOBS targets run at once (default 1); each one's output goes to build-fuzz/logs/, and
# its last line (executions, coverage) is printed when it ends. Each runs under a memory and a
# time limit (-rss_limit_mb=512, -timeout=10 per input; GE_FUZZ_RSS_MB, GE_FUZZ_TIMEOUT), so a
# small file that costs gigabytes or seconds is a finding; the inputs saved in
# fuzz/findings/<target>/ (replayed by the test suite) start each run beside the seeds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
filter=${2:-}
dir="$top/build-fuzz"
# The packet target's scrambler constants: the fuzz executables sit beside no resource tree.
export PLAZA_PROTOCOL_FILE=${PLAZA_PROTOCOL_FILE:-$top/res/platform/protocol.json}
# Memory the GL driver and the sound decoders lose inside themselves is no leak of ours.
export LSAN_OPTIONS="suppressions=$top/tools/lsan-libraries.supp ${LSAN_OPTIONS:-}"
# The sanitizer's quarantine of freed memory (256 MB by default) counts towards -rss_limit_mb:
# kept small, the limit measures what inputs make the engine hold.
export ASAN_OPTIONS="quarantine_size_mb=32 ${ASAN_OPTIONS:-}"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DGE_FUZZ=ON -DGE_BENCH=OFF -DGE_UNITY=ON >/dev/null
python3 "$top/tools/gen_fuzz_seeds.py" "$dir/seeds"
mapfile -t targets < <(cd "$top/fuzz" && ls *.cpp | sed 's/\.cpp$//' | grep -- "$filter")
cmake --build "$dir" -j "${GE_JOBS:-$(nproc)}" --target fuzz_sound_seeds $(printf -- "--target fuzz_%s " "${targets[@]}")
"$dir/fuzz/fuzz_sound_seeds" "$dir/seeds"
mkdir -p "$dir/artifacts" "$dir/logs"

run() {
  local t=$1 max_len
  mkdir -p "$dir/corpus/$t"
  # Readers with a nesting limit take inputs well past the size that reaches it.
  case "$t" in
    BuilderDocumentFuzz|StudioArmature*Fuzz|SpineSkeletonFuzz|StudioLoaderFuzz|StudioNodeFileFuzz) max_len=1048576 ;;
    *) max_len=65536 ;;
  esac
  # Crashing and slow inputs land in build-fuzz/artifacts/, not in the working folder.
  local args=(-max_total_time="$seconds" -max_len="$max_len" -artifact_prefix="$dir/artifacts/$t-"
              -rss_limit_mb="${GE_FUZZ_RSS_MB:-512}" -timeout="${GE_FUZZ_TIMEOUT:-10}")
  [ -f "$top/fuzz/$t.dict" ] && args+=(-dict="$top/fuzz/$t.dict")
  local corpora=("$dir/corpus/$t")
  [ -d "$dir/seeds/$t" ] && corpora+=("$dir/seeds/$t")
  [ -d "$top/fuzz/findings/$t" ] && corpora+=("$top/fuzz/findings/$t")
  local status=0
  "$dir/fuzz/fuzz_$t" "${args[@]}" "${corpora[@]}" >"$dir/logs/$t.log" 2>&1 || status=$?
  echo "$t (exit $status): $(grep -a -E '^#[0-9]+' "$dir/logs/$t.log" | tail -1)"
  return "$status"
}

jobs_max=${GE_FUZZ_JOBS:-1}
failed=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || failed=1; done
  echo "fuzzing $t for ${seconds}s"
  run "$t" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
exit "$failed"

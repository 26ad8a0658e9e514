#!/usr/bin/env bash
# Installs missing packages, builds, runs every test.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   ./test.sh --tsan      ThreadSanitizer build in build-tsan/
# Further arguments go to ctest (for example -R Scheduler). A test binary is one or a few ctest
# entries (gtest.<binary>...); -R picks tests by name inside them as well as the other entries.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
dir=build; opts=()
case "${1:-}" in
  --sanitize) dir=build-asan; opts=(-DGE_SANITIZE=ON -DGE_BENCH=OFF); shift ;;
  --tsan) dir=build-tsan; opts=(-DGE_TSAN=ON -DGE_BENCH=OFF); shift ;;
esac
tools/install-deps.sh
# Everything, and the check that every header compiles on its own (not in a plain build).
tools/build.sh "$dir" "${opts[@]}" --target all --target ge_standalone_headers
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# Leaks that third-party libraries make and keep inside themselves (tools/lsan-libraries.supp).
export LSAN_OPTIONS="suppressions=$top/tools/lsan-libraries.supp ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# The GL driver, the sound mixer, the web engine and GLib race inside their own threads, in
# ways the sanitizer cannot see through; those reports, and only those, are suppressed
# (tools/tsan-libraries.supp).
export TSAN_OPTIONS="suppressions=$top/tools/tsan-libraries.supp ${TSAN_OPTIONS:-halt_on_error=1}"
cd "$dir"
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -R|--tests-regex)
      [ $# -ge 2 ] || { echo "test.sh: $1 needs a pattern" >&2; exit 2; }
      export GE_TEST_REGEX=$2
      args+=("$1" "($2)|^gtest[.]"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
# Many entries mostly wait (on peers, an X server, a game's seconds): a small machine runs four
# at once all the same, and the entries that keep two cores busy say so (PROCESSORS).
jobs=$(nproc)
[ "$jobs" -ge 4 ] || jobs=4
ctest -j "$jobs" --output-on-failure --timeout 300 "${args[@]}"

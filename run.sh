#!/usr/bin/env bash
# Installs missing packages, builds, starts the local test peers (tools/sim) and runs the client
# headless along its main road against them, saving a screenshot of each screen under out/.
# ./run.sh --window opens a real window instead.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
tools/install-deps.sh
# Only the client executable and its resource tree: no test or benchmark (./test.sh builds those).
tools/build.sh build --target plaza
# The build's resource tree: res/ copied, the generated sprite sheets and the CJK font.
exec tools/run-road.sh build/client/plaza "${GE_RESOURCE_ROOT:-$top/build/client/Resources}" out "$@"

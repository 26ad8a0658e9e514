#!/usr/bin/env bash
# Installs missing packages, builds, and runs the client headless along its main road,
# saving a screenshot of each screen under out/.  ./run.sh --window opens a real window.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
tools/install-deps.sh
tools/build.sh build
mkdir -p out
exec build/client/plaza --out "$top/out" "$@"

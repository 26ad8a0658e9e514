#!/usr/bin/env bash
# Installs missing packages, builds, starts the local test peers (tools/sim) and runs the client
# headless along its main road against them, saving a screenshot of each screen under out/.
# ./run.sh --window opens a real window instead.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
tools/install-deps.sh
tools/build.sh build
mkdir -p out out/writable

# The peers stop by themselves when this script goes away; the trap stops them sooner.
ports_file=out/peers.json
rm -f "$ports_file"
python3 tools/sim/run_peers.py --lifetime 900 --out "$ports_file" > out/peers.log 2>&1 &
peers_pid=$!
trap 'kill "$peers_pid" 2>/dev/null || true; wait "$peers_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 300); do
  [ -s "$ports_file" ] && break
  kill -0 "$peers_pid" 2>/dev/null || { cat out/peers.log >&2; echo "run.sh: the test peers did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$ports_file" ] || { echo "run.sh: the test peers did not report their ports" >&2; exit 1; }

# The protocol setting with the peers' addresses in place of the packaged ones.
python3 - "$ports_file" res/platform/protocol.json out/protocol.json <<'PY'
import json, sys
ports = json.load(open(sys.argv[1]))
settings = json.load(open(sys.argv[2]))
settings["lobby"] = {"host": "127.0.0.1", "port": ports["lobby"]}
settings["web"] = {"baseUrl": "http://127.0.0.1:%d/" % ports["web"]}
json.dump(settings, open(sys.argv[3], "w"), indent=1)
PY
echo "run.sh: peers $(cat "$ports_file")"

export PLAZA_PROTOCOL_FILE="$top/out/protocol.json"
# The build's resource tree: res/ copied, the generated sprite sheets and the CJK font.
export GE_RESOURCE_ROOT="${GE_RESOURCE_ROOT:-$top/build/client/Resources}"
export GE_WRITABLE_PATH="${GE_WRITABLE_PATH:-$top/out/writable}"
build/client/plaza --out "$top/out" "$@"

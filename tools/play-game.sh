#!/usr/bin/env bash
# Takes a game straight to its table against the local test peers (tools/sim), whose lobby lists
# it as its game kind:
#   tools/play-game.sh FOLDER [--seconds S] [--out DIR] [--players N] [--peer-game-script FILE]
#                      [--peer-table-playing] [--window] [client options...]
# FOLDER is the name of a game folder under res/src/game/ or the path of any folder holding a
# main.lua; its last name is the game kind's script folder. The update server publishes the
# folder's files as the game's newer version, so the client downloads them as it does a game's
# hot update, and an edited script is in the next run without a build. The client signs in as a
# visitor, opens the game, its room and a seat by itself. Headless (the default) the game runs S
# seconds (default 3) and its screenshot is DIR/game.png (default DIR: out/play-NAME, which also
# holds the peers' log and records); the exit code is 0, or 1 with the step that failed named.
# --window opens a window and leaves the game to the player once seated (or, when it did not
# start, the room: mend the downloaded copy and sit again).
# --players 2 starts a second client (its own visitor, writable folder and DIR/player-2/client.log)
# on the same peers: the game server seats both at one table, starts the round when both are ready
# (cxx_SendUserReady) and hands each one's game messages to the other. Headless both play their
# seconds and the second's screenshot is DIR/game-2.png; with --window each has a window.
# --peer-game-script FILE gives the local game server the game's own protocol: a JSON of
# `world.room` settings (the scene, the messages after it) and `on` rules answering the game's
# messages (tools/sim/README.md), in place of the demo's game rules. --peer-table-playing marks the table
# playing from the scene on, so that cxx_CloseGame asks first.
# PLAZA names a built client (its resource tree: GE_RESOURCE_ROOT, default the one beside it);
# without it missing packages are installed and the client is built first.
set -euo pipefail
usage="usage: $0 FOLDER [--seconds S] [--out DIR] [--players N] [--peer-game-script FILE] [--peer-table-playing] [--window] [client options...]"
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
source_dir=$1
shift
seconds=3 out="" players=1
peers=()
while [ $# -ge 1 ]; do
  case $1 in
    --seconds | --out | --players | --peer-game-script) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; } ;;
  esac
  case $1 in
    --seconds) seconds=$2 ;;
    --out) out=$2 ;;
    --players)
      [[ $2 == 1 || $2 == 2 ]] || { echo "play-game: --players takes 1 or 2, not $2" >&2; exit 2; }
      players=$2 ;;
    --peer-game-script)
      [ -f "$2" ] || { echo "play-game: $2 is no file" >&2; exit 2; }
      peers+=(--peer-game-script "$(cd "$(dirname "$2")" && pwd)/$(basename "$2")") ;;
    --peer-table-playing) peers+=(--peer-table-playing); shift; continue ;;
    *) break ;;
  esac
  shift 2
done
top=$(cd "$(dirname "$0")/.." && pwd)
[[ $source_dir == */* ]] || source_dir=$top/res/src/game/$source_dir
source_dir=${source_dir%/}
game=$(basename "$source_dir")
if ! [[ $game =~ ^[A-Za-z0-9_-]+$ ]]; then
  echo "play-game: $game is no game folder name (letters, digits, _ and - only)" >&2
  exit 2
fi
if [ ! -f "$source_dir/main.lua" ]; then
  echo "play-game: $source_dir/main.lua does not exist" >&2
  exit 2
fi
source_dir=$(cd "$source_dir" && pwd)
[ -n "$out" ] || out=$top/out/play-$game
# Paths given relative to where the tool was called from.
[[ $out == /* ]] || out=$PWD/$out
[[ -z ${PLAZA:-} || $PLAZA == /* ]] || PLAZA=$PWD/$PLAZA
cd "$top"
if [ -z "${PLAZA:-}" ]; then
  # As ./run.sh does: missing packages, then only the client and its resource tree.
  tools/install-deps.sh
  tools/build.sh build --target plaza
  PLAZA=$top/build/client/plaza
fi
resources=${GE_RESOURCE_ROOT:-$(dirname "$PLAZA")/Resources}
PLAZA_GAME_FOLDER=$game PLAZA_GAME_DIR=$source_dir PLAZA_PLAY_GAME=$seconds PLAZA_PLAYERS=$players \
  exec tools/run-road.sh "$PLAZA" "$resources" "$out" ${peers[@]+"${peers[@]}"} "$@"

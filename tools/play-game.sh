#!/usr/bin/env bash
# Runs the game whose scripts are in res/src/game/FOLDER/ against the local test peers, whose
# lobby lists it as its game kind:
#   tools/play-game.sh FOLDER [--window] [client options...]
# Headless (the default) the client plays the main road, with this game in the room, and saves
# a screenshot of each screen in out/play-FOLDER/ (13-game.png shows the game's table); the
# road's last two steps check the demo game's own nodes, so another game's run ends there with
# the step named. --window opens the client in a window against the same peers instead: sign in
# as a visitor, open the game, the room, and take a seat at a table.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 FOLDER [--window] [client options...]" >&2; exit 2; }
folder=$1
shift
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if ! [[ $folder =~ ^[A-Za-z0-9_-]+$ ]]; then
  echo "play-game: $folder is no game folder name (letters, digits, _ and - only)" >&2
  exit 2
fi
if [ ! -f "res/src/game/$folder/main.lua" ]; then
  echo "play-game: res/src/game/$folder/main.lua does not exist" >&2
  exit 2
fi
# The build copies res/ into the resource tree, so an edited script is in the run.
tools/build.sh build --target plaza
PLAZA_GAME_FOLDER=$folder exec tools/run-road.sh build/client/plaza build/client/Resources "out/play-$folder" "$@"

#!/usr/bin/env bash
# Builds the game and runs it on the demo data: installs what is missing
# (scripts/setup.sh), builds the release preset, which also assembles the game
# folder build/release/game (the program with its data beside it), and starts
# the program there. Arguments go to the game; --help lists them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-6}" --target game_folder
exec "$root/build/release/game/game" "$@"

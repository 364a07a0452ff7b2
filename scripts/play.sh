#!/usr/bin/env bash
# Sets up a fresh machine, builds Ridgerun optimised and starts it. With no display it runs the
# headless demo instead and says so. Arguments go to the game (see `ridgerun --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
# The first build takes a while: its progress shows, one line per step ([12/345] ...).
echo "play: building Ridgerun (optimised) in build/release"
cmake --build --preset release -j "$(nproc)"
exec build/release/ridgerun "$@"

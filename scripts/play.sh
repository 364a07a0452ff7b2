#!/usr/bin/env bash
# Sets up a fresh machine, builds Ridgerun optimised and starts it. With no display it runs the
# headless demo instead and says so. Arguments go to the game (see `ridgerun --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
exec build/release/ridgerun "$@"

#!/usr/bin/env bash
# Pictures of the first and last course of every setting for docs/courses/: each ridden by its
# motorbike solution and caught a few seconds into the ride, offscreen.
#   bash scripts/course-shots.sh [BIN]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/ridgerun}
mkdir -p docs/courses
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
for setting in Hills Coast Hills2 Scrap Scrap2 Coast2 Snow Snow2 Works Ruins; do
  for level in 1 10; do
    solution=content/solutions/Bike$setting/Level$level.txt
    [ -f "$solution" ] || continue
    lower=$(echo "$setting" | tr '[:upper:]' '[:lower:]')
    store=$(mktemp -d)
    "$bin" --edition "Bike$setting" --ride "$level" --headless --script "$solution" --data-dir "$store" \
      --seconds 12 --screenshot "docs/courses/$lower-$level.png" --at 11.5 --size 960x540 >/dev/null 2>&1 &
  done
done
wait
ls docs/courses

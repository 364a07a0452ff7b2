#!/usr/bin/env bash
# The "after" pictures of docs/look.md: level 1 and 10 of every setting, each ridden by its
# motorbike solution and caught 11.5 s into the ride at 960x540, offscreen, and the titles. The
# courses, their solutions and the vehicles are taken from the commit the "before" pictures show
# (docs/look/*-before.png, from the game at 51c6f2d), built by this build's course builder, so
# that each pair is the same moment of the same course; everything else is today's content.
#   bash scripts/look-shots.sh [BIN] [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/ridgerun}")
commit=${2:-51c6f2d}
out=docs/look
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r content "$work/content"
rm -rf "$work/content/courses" "$work/content/solutions" "$work/content/vehicles"
git archive "$commit" content/courses content/solutions content/vehicles | tar -x -C "$work"
# The vehicles' drawn look is today's: it changes nothing the old solutions ride on.
cp content/vehicles/*.kit "$work/content/vehicles/"
"$bin" build-courses "$work/content" >/dev/null
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy RIDGERUN_CONTENT_DIR="$work/content"
for setting in Hills Hills2 Coast Coast2 Scrap Scrap2 Snow Snow2 Works Ruins; do
  for level in 1 10; do
    solution=$work/content/solutions/Bike$setting/Level$level.txt
    [ -f "$solution" ] || continue
    lower=$(echo "$setting" | tr '[:upper:]' '[:lower:]')
    "$bin" --edition "Bike$setting" --ride "$level" --headless --script "$solution" --data-dir "$(mktemp -d -p "$work")" \
      --seconds 12 --screenshot "$out/$lower-$level-after.png" --at 11.5 --size 960x540 >/dev/null 2>&1 &
    while [ "$(jobs -r | wc -l)" -ge 4 ]; do sleep 0.5; done
  done
done
for edition in BikeHills QuadCoast BikeSnow; do
  "$bin" --edition "$edition" --headless --size 960x540 --seconds 0.6 --screenshot "$out/title-$edition-after.png" \
    --at 0.5 --data-dir "$(mktemp -d -p "$work")" >/dev/null 2>&1 &
done
wait
ls "$out"

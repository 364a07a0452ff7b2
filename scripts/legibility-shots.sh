#!/usr/bin/env bash
# Pictures of level 3 of every setting at "Tap To Start" (the overlay faded) and while riding,
# drawn headless and offscreen at 1280x720 with the touch buttons shown, into
# docs/screenshots/level3/ (<Setting>-tap-to-start.png, <Setting>-riding.png): the labels over
# the scene that docs/screens.md shows and the Legibility test measures.
#   bash scripts/legibility-shots.sh [build/dev/ridgerun]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/dev/ridgerun}
out=$root/docs/screenshots/level3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
mkdir -p "$out" "$work/config"
echo '{"version": 1, "touchControls": true}' >"$work/config/settings.json"
printf '3.0 tap 640 360\n4.6 keydown Up\n' >"$work/ride.txt"

shot() { # edition setting moment at [game arguments...]
  local edition=$1 setting=$2 moment=$3 at=$4
  shift 4
  "$game" --edition "$edition" --ride 3 --headless --frame-time 0.05 --size 1280x720 --config-dir "$work/config" \
    --screenshot "$out/$setting-$moment.png" --at "$at" --seconds "$(awk "BEGIN { print $at + 0.05 }")" "$@" \
    >"$work/$setting-$moment.log" 2>&1 || {
    echo "legibility-shots: $setting $moment failed:" >&2
    tail -5 "$work/$setting-$moment.log" >&2
    return 1
  }
  echo "$out/$setting-$moment.png"
}

for pair in BikeHills:Hills QuadCoast:Coast BikeHills2:Hills2 QuadScrap:Scrap BikeScrap2:Scrap2 \
  QuadCoast2:Coast2 BikeSnow:Snow QuadSnow2:Snow2 BikeWorks:Works QuadRuins:Ruins; do
  edition=${pair%:*} setting=${pair#*:}
  shot "$edition" "$setting" tap-to-start 4.9
  shot "$edition" "$setting" riding 7.0 --script "$work/ride.txt"
done

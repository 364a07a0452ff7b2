#!/usr/bin/env bash
# Takes a picture of every screen of the game, headless and offscreen, at a desktop's 1280x720
# and a phone's 2400x1080, into docs/screenshots/ (screen-WxH.png): the loading screen, both
# titles, the level select, credits, the load screen, play, pause, the crash screen and the
# finish. Scripts tap the centre of the screen and click buttons by their paths.
#   bash scripts/menu-screenshots.sh [build/dev/ridgerun]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/dev/ridgerun}
out=$root/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
rides=$root/tests/game/rides
# A phone's shots show the on-screen driving buttons, as a phone does (touchControls); the
# desktop's do not, as a game driven by keys never shows them.
mkdir -p "$work/phone"
echo '{"version": 1, "touchControls": true}' >"$work/phone/settings.json"

shot() { # name size at seconds script [game arguments...]
  local name=$1 size=$2 at=$3 seconds=$4 script=$5
  shift 5
  local args=(--headless --size "$size" --seconds "$seconds" --screenshot "$out/$name-$size.png" --at "$at")
  [ -n "$script" ] && args+=(--script "$script")
  "$game" "${args[@]}" "$@" >"$work/$name-$size.log" 2>&1 || {
    echo "menu-screenshots: $name at $size failed:" >&2
    tail -5 "$work/$name-$size.log" >&2
    return 1
  }
  echo "$out/$name-$size.png"
}

for size in 1280x720 2400x1080; do
  w=${size%x*} h=${size#*x}
  touch=()
  [ "$size" = 2400x1080 ] && touch=(--config-dir "$work/phone")
  centre="$((w / 2)) $((h / 2))"
  printf '0.3 tap %s\n' "$centre" >"$work/select.txt"
  printf '0.3 tap %s\n0.6 click Canvas/LevelSelect/Credits\n' "$centre" >"$work/credits.txt"
  printf '3.0 tap %s\n' "$centre" >"$work/play.txt"
  printf '3.0 tap %s\n6.0 keydown Escape\n6.1 keyup Escape\n' "$centre" >"$work/pause.txt"
  sed "s/^3.0 tap 640 360/3.0 tap $centre/" "$rides/over-backwards.txt" >"$work/crash.txt"
  sed "s/^3.0 tap 640 360/3.0 tap $centre/" "$rides/level1-quad.txt" >"$work/finish.txt"
  shot loading "$size" 0.05 0.1 ""
  shot title-quad "$size" 0.5 0.6 "" --edition QuadCoast
  shot title-bike "$size" 0.5 0.6 "" --edition BikeHills2
  shot level-select "$size" 0.8 0.9 "$work/select.txt"
  shot credits "$size" 0.9 1.0 "$work/credits.txt"
  shot load-screen "$size" 1.0 1.1 "" --ride 1
  shot play "$size" 6.5 6.6 "$work/play.txt" --ride 1 "${touch[@]}"
  shot paused "$size" 6.5 6.6 "$work/pause.txt" --ride 1
  shot crashed "$size" 9.0 9.1 "$work/crash.txt" --ride 1
  shot finish "$size" 32.5 32.6 "$work/finish.txt" --ride 1
done

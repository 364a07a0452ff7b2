#!/usr/bin/env bash
# Records what a player hears on a ride of a course by its solution, and prints the ride's pitch
# track (scripts/sound-track.py) beside the vehicle's speed from the run's trace.
#
#   bash scripts/sound-capture.sh [--window] EDITION LEVEL [SECONDS] [OUT_DIR]
#   e.g. bash scripts/sound-capture.sh QuadCoast 1 32 build/sound
#
# By default the ride runs headless and `--sound` mixes it frame by frame through OpenAL's
# loopback mixer: the same ride as the solution's replay, the same file every time. With
# --window the game runs in a window (under Xvfb when DISPLAY is set, else offscreen) at real time
# and OpenAL's wave-file writer records everything it plays, as a speaker would hear it; the
# ride then follows real frame times and may not go as the solution's replay does.
# RIDGERUN_BIN picks the game (default build/release/ridgerun).
set -euo pipefail
cd "$(dirname "$0")/.."
window=0
if [ "${1:-}" = --window ]; then
  window=1
  shift
fi
usage="usage: sound-capture.sh [--window] EDITION LEVEL [SECONDS] [OUT_DIR]"
edition=${1:?$usage}
level=${2:?$usage}
seconds=${3:-40}
out=${4:-build/sound}
bin=${RIDGERUN_BIN:-build/release/ridgerun}
solution=content/solutions/$edition/Level$level.txt
[ -f "$solution" ] || { echo "sound-capture: no solution $solution" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
name=$edition-L$level
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ride=(--edition "$edition" --ride "$level" --script "$solution" --seconds "$seconds" --data-dir "$work/store"
  --trace "$out/$name.jsonl")
if [ $window = 0 ]; then
  "$bin" "${ride[@]}" --headless --sound "$out/$name.wav" >"$out/$name.log" 2>&1 || true
else
  # OpenAL Soft reads its settings from the file ALSOFT_CONF names: the wave writer, 16-bit stereo.
  cat >"$work/alsoft.conf" <<CONF
[general]
drivers = wave
channels = stereo
sample-type = int16
frequency = 44100
[wave]
file = $out/$name.wav
CONF
  [ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=offscreen
  ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave SDL_AUDIODRIVER=dummy \
    "$bin" "${ride[@]}" >"$out/$name.log" 2>&1 || true
fi
python3 scripts/sound-track.py "$out/$name.wav" --trace "$out/$name.jsonl"

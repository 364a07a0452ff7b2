#!/usr/bin/env bash
# Records what a player hears on a ride, through OpenAL's wave-file output instead of a speaker:
# the game runs in a window (under Xvfb, or offscreen when no DISPLAY is set) at real time, its
# course ridden by its solution, and everything it plays goes to a WAV file. Then prints the
# ride's pitch track (scripts/sound-track.py) beside the vehicle's speed from the run's trace.
#   bash scripts/sound-capture.sh EDITION LEVEL [SECONDS] [OUT_DIR]
#   e.g. bash scripts/sound-capture.sh QuadCoast 1 32 build/sound
# RIDGERUN_BIN picks the game (default build/release/ridgerun).
set -euo pipefail
cd "$(dirname "$0")/.."
edition=${1:?usage: sound-capture.sh EDITION LEVEL [SECONDS] [OUT_DIR]}
level=${2:?usage: sound-capture.sh EDITION LEVEL [SECONDS] [OUT_DIR]}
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
  "$bin" --edition "$edition" --ride "$level" --script "$solution" --seconds "$seconds" \
  --data-dir "$work/store" --trace "$out/$name.jsonl" >"$out/$name.log" 2>&1 || true
python3 scripts/sound-track.py "$out/$name.wav" --trace "$out/$name.jsonl"

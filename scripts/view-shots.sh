#!/usr/bin/env bash
# The before/after pictures of the view in docs/look.md: the same moments ridden by the shipped
# solutions, once with this tree's content and once with the content of COMMIT (the camera before
# its paths and field of view were set for the view ahead), offscreen at the two screen shapes
# (960x540 is 1280x720's, 1200x540 half of 2400x1080):
# a jump's landing on the coast's level 1 and the works' and snow's level 10, and a restart at a
# checkpoint on the coast's level 1 (a crash, then the automatic restart) and the works' level 10
# (a run resumed at its last checkpoint), into docs/view/.
#   bash scripts/view-shots.sh [BIN] [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/ridgerun}")
commit=${2:-357306c}
out=docs/view
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/before"
git archive "$commit" content | tar -x -C "$work/before"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
solutions=$PWD/content/solutions
printf '3.0 tap 640 360\n' >"$work/tap.txt"

shot() { # content tag name edition level at script size [data dir]
  local content=$1 tag=$2 name=$3 edition=$4 level=$5 at=$6 script=$7 size=$8
  local data=${9:-$(mktemp -d -p "$work")}
  RIDGERUN_CONTENT_DIR=$content "$bin" --edition "$edition" --ride "$level" --headless --script "$script" \
    --data-dir "$data" --seconds "$(echo "$at + 0.1" | bc)" --screenshot "$out/$name-$size-$tag.png" --at "$at" \
    --size "$size" >"$work/$name-$size-$tag.log" 2>&1 || {
    echo "view-shots: $name $size $tag failed" >&2
    tail -3 "$work/$name-$size-$tag.log" >&2
  }
}

for tag in before after; do
  content=$PWD/content
  [ "$tag" = before ] && content=$work/before/content
  for size in 960x540 1200x540; do
    shot "$content" $tag coast1-landing BikeCoast 1 19.7 "$solutions/BikeCoast/Level1.txt" $size &
    shot "$content" $tag works10-landing BikeWorks 10 66.7 "$solutions/BikeWorks/Level10.txt" $size &
    shot "$content" $tag snow10-landing QuadSnow 10 84.9 "$solutions/QuadSnow/Level10.txt" $size &
    shot "$content" $tag coast1-restart BikeCoast 1 23.3 tests/game/rides/level1-checkpoint-crash.txt $size &
    # The works' level 10 ridden past its first checkpoints, then a new run resumes there.
    data=$(mktemp -d -p "$work")
    RIDGERUN_CONTENT_DIR=$content "$bin" --edition BikeWorks --ride 10 --headless --data-dir "$data" --seconds 50 \
      --script "$solutions/BikeWorks/Level10.txt" >/dev/null 2>&1 || true
    shot "$content" $tag works10-restart BikeWorks 10 4.0 "$work/tap.txt" $size "$data" &
    wait
  done
done
ls "$out"

#!/usr/bin/env bash
# Finds (or refreshes) the solutions of the courses: for every edition and level, the rider bot
# (ridgerun --bot) rides the course in each of its styles in turn until one reaches the finish,
# and its keys become content/solutions/<Edition>/Level<N>.txt. Runs the courses in parallel.
#
#   bash scripts/find-solutions.sh                     every edition, levels 1 to 10
#   bash scripts/find-solutions.sh BikeHills QuadHills these editions
#   LEVELS="3 4" bash scripts/find-solutions.sh        only these levels
#   KEEP=1 ...                                         keep solutions that still finish (0: refind)
#   JOBS=N ...                                         rides at once (default: the cores)
set -euo pipefail
cd "$(dirname "$0")/.."

editions=("$@")
if [ ${#editions[@]} -eq 0 ]; then
  editions=(BikeHills QuadHills BikeCoast QuadCoast BikeHills2 QuadHills2 BikeScrap QuadScrap BikeScrap2 QuadScrap2
            BikeCoast2 QuadCoast2 BikeSnow QuadSnow BikeSnow2 QuadSnow2 BikeWorks QuadWorks BikeRuins QuadRuins)
fi
levels=${LEVELS:-"1 2 3 4 5 6 7 8 9 10"}
styles=${STYLES:-"0 1 2 3 4 5 6 7 8"}
bin=${RIDGERUN_BIN:-build/release/ridgerun}
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release
fi
export bin styles KEEP="${KEEP:-}"

solve() {
  local edition=$1 level=$2
  local out=content/solutions/$edition/Level$level.txt
  local scratch
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  if [ -n "$KEEP" ] && [ "$KEEP" != 0 ] && [ -f "$out" ] &&
     "$bin" --edition "$edition" --ride "$level" --headless --seconds 400 --until-finish --script "$out" \
       --data-dir "$scratch/keep" >/dev/null 2>&1; then
    echo "$edition Level$level: kept"
    return 0
  fi
  for style in $styles; do
    if "$bin" --edition "$edition" --ride "$level" --headless --seconds 400 --bot "$scratch/solution.txt" \
         --bot-style "$style" --data-dir "$scratch/style$style" >/dev/null 2>&1; then
      mkdir -p "$(dirname "$out")"
      mv "$scratch/solution.txt" "$out"
      echo "$edition Level$level: style $style"
      return 0
    fi
  done
  echo "$edition Level$level: NOT SOLVED"
  return 1
}
export -f solve

status=0
for e in "${editions[@]}"; do for l in $levels; do echo "$e $l"; done; done |
  xargs -P "${JOBS:-$(nproc)}" -n 2 bash -c 'solve "$0" "$1"' || status=1
exit $status

#!/usr/bin/env bash
# The floor of the courses' difficulty: every naive player (ridgerun --naive; the family is in
# game/bot/NaiveRider.h and docs/courses.md) rides every course, retrying from the checkpoints.
#   from level 3 on, none may finish on its first life;
#   from level 5 on, none may finish within 5 minutes (from the first tap), even with retries.
# Prints one line per course and player that breaks a rule and exits 1 if any did.
#
#   bash scripts/naive-check.sh                       every edition, levels 1 to 10, the full form
#   bash scripts/naive-check.sh BikeHills QuadHills   these editions
#   LEVELS="3 4" bash scripts/naive-check.sh          only these levels
#   FIRST_LIFE=1 ...                                  only the first-life rule (each ride ends at
#                                                     its first crash: the quick form the test
#                                                     suite runs)
#   PATTERNS="held on-off-1" ...                      only these players
#   OUT=results.tsv ...                               also write every ride's result: edition,
#                                                     level, player, and the runner's line
#   JOBS=N                                            rides at once (default: the cores)
set -euo pipefail
cd "$(dirname "$0")/.."

editions=("$@")
if [ ${#editions[@]} -eq 0 ]; then
  editions=(BikeHills QuadHills BikeCoast QuadCoast BikeHills2 QuadHills2 BikeScrap QuadScrap BikeScrap2 QuadScrap2
            BikeCoast2 QuadCoast2 BikeSnow QuadSnow BikeSnow2 QuadSnow2 BikeWorks QuadWorks BikeRuins QuadRuins)
fi
levels=${LEVELS:-"1 2 3 4 5 6 7 8 9 10"}
patterns=${PATTERNS:-"held lean-back-1 lean-back-2 lean-forward-2 on-off-0.5 on-off-1 on-off-1.5 on-off-2 on-off-3"}
bin=${RIDGERUN_BIN:-build/release/ridgerun}
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release
fi
export bin FIRST_LIFE="${FIRST_LIFE:-}"

ride() {
  local edition=$1 level=$2 pattern=$3
  local scratch line limit
  scratch=$(mktemp -d)
  # 3 s before the first tap, then 5 minutes of riding and restarts.
  limit=(--seconds 303)
  if [ -n "$FIRST_LIFE" ]; then limit=(--seconds 400 --lives 1); fi
  line=$("$bin" --edition "$edition" --ride "$level" --headless "${limit[@]}" --naive "$pattern" \
           --data-dir "$scratch" 2>/dev/null | grep '^ridgerun: naive ' || true)
  rm -rf "$scratch"
  [ -n "$line" ] || line="ridgerun: naive $pattern: the ride failed"
  line=${line#ridgerun: naive $pattern: }
  printf '%s\t%s\t%s\t%s\n' "$edition" "$level" "$pattern" "$line"
}
export -f ride

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for e in "${editions[@]}"; do for l in $levels; do for p in $patterns; do echo "$e $l $p"; done; done; done |
  xargs -P "${JOBS:-$(nproc)}" -n 3 bash -c 'ride "$0" "$1" "$2"' | sort -k1,1 -k2,2n -k3,3 >"$results"
if [ -n "${OUT:-}" ]; then cp "$results" "$OUT"; fi

status=0
while IFS=$'\t' read -r edition level pattern line; do
  case $line in
    "the ride failed") echo "$edition Level$level: $pattern: the ride failed"; status=1 ;;
    "finished on life 1 "*)
      if [ "$level" -ge 3 ]; then echo "$edition Level$level: $pattern $line (from level 3 no naive player may finish on its first life)"; status=1; fi ;;
    finished*)
      if [ "$level" -ge 5 ] && [ -z "$FIRST_LIFE" ]; then echo "$edition Level$level: $pattern $line (from level 5 no naive player may finish within 5 minutes)"; status=1; fi ;;
  esac
done <"$results"
rides=$(wc -l <"$results")
if [ $status -eq 0 ]; then echo "naive-check: $rides rides, no naive player broke the rules"; else echo "naive-check: $rides rides; the courses above are too easy for a naive player"; fi
exit $status

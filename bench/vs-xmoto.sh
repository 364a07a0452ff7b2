#!/usr/bin/env bash
# Ridgerun's frame rate beside X-Moto's, drawn on one virtual display at 1280x720 by Mesa's
# software renderer: X-Moto's timedemo of its shipped credits replay (`xmoto --timedemo
# --benchmark credits.rpl`, Debian's xmoto package) and `ridgerun --benchmark` on the busiest
# course (the works' level 10, by its solution), taking turns, both pinned to the same cores with
# taskset, at the renderer's default threads and at two (LP_NUM_THREADS=2). Prints each one's
# frame rate and peak resident memory as `figure` lines and Ridgerun's against X-Moto's as
# `ratio` lines.
#
#   bash bench/vs-xmoto.sh                 one turn each per thread count (about 8 minutes)
#   RUNS=3 bash bench/vs-xmoto.sh          three turns each, the best of each kept
#   CORES=4-7 bash bench/vs-xmoto.sh       the cores both are pinned to (default 0-3)
#   DISPLAY=:130 bash bench/vs-xmoto.sh    draw on this display instead of a new Xvfb
#
# Needs xmoto (apt-get install xmoto) and Xvfb when no DISPLAY is given; builds the release
# build when build/release/ridgerun is missing (RIDGERUN_BIN names another).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${RUNS:-1}
cores=${CORES:-0-3}
size=1280x720
xmoto=$(command -v xmoto || echo /usr/games/xmoto)
[ -x "$xmoto" ] || { echo "vs-xmoto: X-Moto is not installed; install it with: apt-get install xmoto"; exit 2; }
bin=${RIDGERUN_BIN:-build/release/ridgerun}
if [ ! -x "$bin" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release -j 6 >/dev/null
fi

scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "vs-xmoto: no DISPLAY and no Xvfb (apt-get install xvfb)"; exit 2; }
  display=:${XVFB_DISPLAY:-97}
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb_pid=$!
  sleep 1
  export DISPLAY=$display
fi
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LC_ALL=C

# X-Moto keeps its profile, level cache and logs under HOME: a home of its own for this run.
export_home="$scratch/xmoto-home"
mkdir -p "$export_home" "$scratch/pack"
HOME="$export_home" "$xmoto" --unpack /usr/share/games/xmoto/xmoto.bin "$scratch/pack" no_list >/dev/null 2>&1 || true
replay="$scratch/pack/credits.rpl"
[ -f "$replay" ] || { echo "vs-xmoto: cannot find credits.rpl in X-Moto's data (xmoto --unpack)"; exit 2; }

# Each prints its frame rate, then "peak_kb N" (the process's largest resident set, GNU time).
xmoto_run() {
  HOME="$export_home" /usr/bin/time -f 'peak_kb %M' taskset -c "$cores" "$xmoto" -win -res "$size" --nosound \
    --nowww --noLog --timedemo --benchmark "$replay" 2>&1 |
    sed -n -e 's/.*Average framerate: *\([0-9.]*\).*/fps \1/p' -e 's/^peak_kb /peak_kb /p'
}
ridgerun_run() {
  /usr/bin/time -f 'peak_kb %M' taskset -c "$cores" "$bin" --benchmark 10 --edition BikeWorks --size "$size" 2>&1 |
    sed -n -e 's/^figure benchmark_fps = \([0-9.]*\).*/fps \1/p' \
      -e 's/^figure benchmark_p99_frame_ms = \([0-9.]*\).*/p99 \1/p' -e 's/^peak_kb /peak_kb /p'
}
field() { printf '%s\n' "$1" | sed -n "s/^$2 //p" | tail -n 1; }
best() { printf '%s\n' "$@" | sort -g | tail -n 1; }
least() { printf '%s\n' "$@" | sort -g | head -n 1; }

echo "vs-xmoto: $size on $DISPLAY, both pinned to cores $cores, $runs turn(s) each"
status=0
for threads in default 2; do
  if [ "$threads" = default ]; then unset LP_NUM_THREADS; else export LP_NUM_THREADS=$threads; fi
  xs=() rs=() ps=() xm=() rm=()
  for ((i = 0; i < runs; i++)); do
    xout=$(xmoto_run)
    rout=$(ridgerun_run)
    x=$(field "$xout" fps) r=$(field "$rout" fps)
    if [ -z "$x" ] || [ -z "$r" ]; then
      echo "vs-xmoto: a run gave no frame rate (X-Moto: '${x}', Ridgerun: '${r}')"
      status=1
      continue
    fi
    xs+=("$x") rs+=("$r") ps+=("$(field "$rout" p99)")
    xm+=("$(field "$xout" peak_kb)") rm+=("$(field "$rout" peak_kb)")
  done
  [ ${#xs[@]} -gt 0 ] || continue
  x=$(best "${xs[@]}") r=$(best "${rs[@]}") p=$(least "${ps[@]}")
  xk=$(least "${xm[@]}") rk=$(least "${rm[@]}")
  echo "figure vs_xmoto_xmoto_fps_threads_$threads = $x fps (timedemo of credits.rpl)"
  echo "figure vs_xmoto_ridgerun_fps_threads_$threads = $r fps (--benchmark 10 --edition BikeWorks)"
  echo "figure vs_xmoto_ridgerun_p99_frame_ms_threads_$threads = $p ms"
  awk -v r="$r" -v x="$x" -v t="$threads" -v xk="$xk" -v rk="$rk" 'BEGIN {
    printf "figure vs_xmoto_xmoto_peak_resident_threads_%s = %.1f MB\n", t, xk / 1024
    printf "figure vs_xmoto_ridgerun_peak_resident_threads_%s = %.1f MB\n", t, rk / 1024
    printf "ratio vs_xmoto_fps_threads_%s = %.2f vs X-Moto (goal 2)\n", t, r / x
    printf "ratio vs_xmoto_peak_resident_threads_%s = %.2f vs X-Moto (goal 1)\n", t, rk / xk
  }'
done
exit $status

#!/usr/bin/env bash
# The browser test: serves build/web/ (made by scripts/web.sh) on 127.0.0.1 and plays it in
# Debian's Chromium, headless, over the DevTools protocol (scripts/web-test.mjs): the title, a
# tap to the level select, level 1 ridden to the finish by its stored solution through the
# trace, a reload that keeps the best time, the frame rate at 1280 x 720 beside the native build,
# and a ride on a 2400 x 1080 phone screen whose GAS button is held by an emulated finger.
# Prints `figure web_...` lines and writes its screenshots to docs/screenshots/ (or
# $RIDGERUN_WEB_SHOTS).
#
#   bash scripts/web-test.sh
#
# Chromium: $RIDGERUN_CHROMIUM, else chromium on PATH (installed with apt when missing). The
# native figure comes from build/release/ridgerun (brought up to date first); RIDGERUN_WEB_NATIVE=0
# skips it. Nothing reaches the network: the page and its files come from 127.0.0.1 only.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
say() { printf 'web-test: %s\n' "$*"; }

[[ -f build/web/index.html && -f build/web/ridgerun.wasm ]] || { say "no build/web/: run bash scripts/web.sh first"; exit 2; }
edition="${RIDGERUN_WEB_EDITION:-QuadCoast}"
shots="${RIDGERUN_WEB_SHOTS:-$root/docs/screenshots}"
mkdir -p "$shots"

chromium="${RIDGERUN_CHROMIUM:-}"
if [[ -z $chromium ]]; then
  chromium="$(command -v chromium || command -v chromium-browser || true)"
fi
if [[ -z $chromium ]]; then
  say "installing Debian's chromium"
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends chromium
  chromium="$(command -v chromium)"
fi
node_major="$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)"
(( node_major >= 20 )) || { say "needs Node 20 or newer (its WebSocket); found $(node --version 2>/dev/null || echo none)"; exit 2; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # Chromium's helpers may still be writing the profile for a moment after it is gone.
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap cleanup EXIT

# The site: the build, with the stored solutions beside it for `script=`.
mkdir -p "$work/site"
for f in build/web/*; do ln -s "$root/$f" "$work/site/"; done
ln -s "$root/content/solutions" "$work/site/solutions"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >"$work/http.log" 2>&1 &
pids+=($!)

# The native build's frame rate on the same machine, the peer of the page's.
native_fps=""
if [[ ${RIDGERUN_WEB_NATIVE:-1} != 0 ]]; then
  say "bringing the native release build up to date for the frame-rate comparison"
  [[ -f build/release/build.ninja ]] || cmake --preset release >/dev/null
  cmake --build --preset release -j "${RIDGERUN_WEB_JOBS:-6}" >"$work/release-build.log" 2>&1 ||
    { say "the native release build failed:"; tail -n 20 "$work/release-build.log"; exit 1; }
  native_fps="$( (env -u DISPLAY -u WAYLAND_DISPLAY build/release/ridgerun --benchmark --edition "$edition" 2>"$work/native.log" || true) |
    sed -n 's/^figure benchmark_fps = \([0-9.]*\).*/\1/p')"
  [[ -n $native_fps ]] || { say "the native benchmark printed no frame rate; the comparison is left out:"; tail -n 3 "$work/native.log"; }
fi

flags=(--headless=new --disable-gpu --use-angle=swiftshader --enable-unsafe-swiftshader --disable-quic
  --no-first-run --no-default-browser-check --disable-background-networking --disable-component-update
  --disable-sync --disable-extensions --disable-features=Translate,MediaRouter --mute-audio
  --autoplay-policy=no-user-gesture-required --disable-background-timer-throttling
  --disable-renderer-backgrounding --user-data-dir="$work/profile" --remote-debugging-port=0
  --remote-debugging-address=127.0.0.1 --window-size=1280,720 about:blank)
# Chromium's sandbox refuses to start as root; anyone else keeps it.
[[ $(id -u) -eq 0 ]] && flags=(--no-sandbox "${flags[@]}")
"$chromium" "${flags[@]}" >"$work/chromium.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  [[ -s "$work/profile/DevToolsActivePort" ]] && break
  sleep 0.1
done
[[ -s "$work/profile/DevToolsActivePort" ]] || { say "Chromium did not start:"; tail -n 20 "$work/chromium.log"; exit 1; }
devtools="ws://127.0.0.1:$(sed -n 1p "$work/profile/DevToolsActivePort")$(sed -n 2p "$work/profile/DevToolsActivePort")"

# The download as a visitor's browser gets it: every file compressed (gzip -9, as a static host
# would serve them).
total=0
for f in build/web/*; do total=$((total + $(gzip -9 -c "$f" | wc -c))); done
echo "figure web_download_compressed = $(awk -v b="$total" 'BEGIN { printf "%.2f", b / 1048576 }') MB (gzip -9 of $(ls build/web | tr '\n' ' '))"
status=0
if (( total > 15 * 1048576 )); then
  say "FAIL the compressed download is more than 15 MB"
  status=1
fi

node --experimental-websocket --no-warnings scripts/web-test.mjs --devtools "$devtools" \
  --site "http://127.0.0.1:$port/" --edition "$edition" --shots "$shots" ${native_fps:+--native-fps "$native_fps"} ||
  status=1
exit "$status"

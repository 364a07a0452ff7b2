#!/usr/bin/env bash
# Installs every Debian package Ridgerun needs to build, test and play. Safe to run again:
# apt is only touched when something is missing. Run as root on Debian 12.
set -euo pipefail

packages=(
  # toolchain: clang builds the project (g++ 12 miscompiles some coroutine code)
  clang-14 lld-14 libclang-rt-14-dev clang-format-14 clang-tidy-14 cmake ninja-build pkg-config git
  # libraries
  libbullet-dev libsdl2-dev libopenal-dev libepoxy-dev libegl-dev libgl-dev
  libstb-dev fonts-dejavu-core libsqlite3-dev libfmt-dev
  rapidjson-dev libsimdjson-dev nlohmann-json3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # shader validation for desktop GL and GL ES (scripts/check-shaders.sh)
  glslang-tools
  # a display for the window without a screen, and Mesa's software GL
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  # the Debian package's test: CPack's DEB generator runs file and dpkg-shlibdeps
  file dpkg-dev
  # the par-time tool (scripts/par-times.py) and its test
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (${missing[*]}); run this script as root to install them" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"

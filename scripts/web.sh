#!/usr/bin/env bash
# Builds Ridgerun for the browser (WebAssembly and WebGL 2) into build/web/: index.html, the
# module (ridgerun.js and ridgerun.wasm) and the content as a preloaded package (ridgerun.data).
#
#   bash scripts/web.sh            # installs what is missing, builds the libraries once, the game
#
# Everything comes from Debian's packages: Emscripten 3.1.6 (on clang 14) compiles; SDL2, Bullet,
# SQLite and simdjson are built for it from Debian's own source packages (a deb-src entry is added
# for bookworm's main component when there is none); the header-only libraries (RapidJSON, {fmt},
# stb) are the ones the desktop build uses. OpenAL and WebGL 2 come with Emscripten. Nothing is
# downloaded from anywhere else, and nothing is kept outside the project's build/ folder: the
# libraries are built once into build/web-deps/ and rebuilt when their source version changes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/build/web-deps"
prefix="$deps/prefix"
jobs="${RIDGERUN_WEB_JOBS:-6}"

say() { printf 'web.sh: %s\n' "$*" >&2; }

# Emscripten's JavaScript optimizer needs Debian's acorn module, which the machine's node does not
# look for by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

apt_install() {
  local missing=()
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  say "installing ${missing[*]}"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" ||
    { "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq &&
      "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"; }
}

# The toolchain, the build tools, tcl for SQLite's amalgamation, the header-only libraries and the
# interface's font (packaged with the content).
apt_install emscripten node-acorn nodejs cmake ninja-build pkg-config make tcl \
  rapidjson-dev libfmt-dev libstb-dev fonts-dejavu-core

# A deb-src entry for the registry the binary packages come from, added once.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return 0
  fi
  local uri
  uri="$(grep -hs '^URIs:' /etc/apt/sources.list.d/debian.sources | head -n 1 | awk '{print $2}')"
  [[ -n $uri ]] || uri="$(awk '$1 == "deb" && $3 ~ /^bookworm$/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null)"
  [[ -n $uri ]] || { say "cannot find Debian's package registry in /etc/apt: add a deb-src line for bookworm main"; exit 1; }
  say "adding a deb-src entry for $uri bookworm main"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" | "${sudo[@]}" tee /etc/apt/sources.list.d/ridgerun-deb-src.sources >/dev/null
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# Unpacks Debian's source package $1 into $deps/src/ and prints the folder; the upstream tarball
# is used as it is (Debian's patches are packaging fixes the browser build does not need).
fetch_source() {
  local pkg="$1" dl="$deps/download"
  mkdir -p "$dl" "$deps/src"
  if ! ls "$dl/${pkg}_"*.orig.tar.* >/dev/null 2>&1; then
    ensure_deb_src
    say "fetching Debian's source of $pkg"
    (cd "$dl" && apt-get source --download-only "$pkg" >/dev/null 2>&1) ||
      { ensure_deb_src && apt-get -o DPkg::Lock::Timeout=600 update -qq &&
        (cd "$dl" && apt-get source --download-only "$pkg" >/dev/null); }
  fi
  local tarball version
  tarball="$(ls "$dl/${pkg}_"*.orig.tar.* | grep -v -- '-www' | sed -n 1p)"
  version="$(basename "$tarball" | sed -E 's/^[^_]+_([^+~]+)[+~]?.*\.orig\.tar\..*$/\1/')"
  local top
  top="$(tar tf "$tarball" | sed -n '1{s,/.*,,;p}')"
  [[ -d "$deps/src/$top" ]] || tar xf "$tarball" -C "$deps/src"
  printf '%s %s\n' "$deps/src/$top" "$version"
}

stamp() { [[ -f "$deps/stamps/$1" ]]; }
mark() { mkdir -p "$deps/stamps" && touch "$deps/stamps/$1"; }

mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"

# SDL2: the window, the events, touch and game pads. Configuring runs hundreds of checks through
# emcc (several minutes); the built library is kept per source version.
read -r sdl_src sdl_version < <(fetch_source libsdl2)
if ! stamp "sdl2-$sdl_version"; then
  say "building SDL2 $sdl_version for the browser (configuring takes several minutes)"
  rm -rf "$deps/sdl2-build" && mkdir -p "$deps/sdl2-build"
  (cd "$deps/sdl2-build" &&
    emcmake cmake "$sdl_src" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON \
      -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >"$deps/sdl2-config.log" 2>&1 &&
    ninja -j "$jobs" install >"$deps/sdl2-build.log" 2>&1) ||
    { say "SDL2 did not build: see $deps/sdl2-config.log and $deps/sdl2-build.log"; exit 1; }
  mark "sdl2-$sdl_version"
fi

# Bullet: the physics, its three libraries only.
read -r bullet_src bullet_version < <(fetch_source bullet)
if ! stamp "bullet-$bullet_version"; then
  say "building Bullet $bullet_version for the browser"
  rm -rf "$deps/bullet-build" && mkdir -p "$deps/bullet-build"
  (cd "$deps/bullet-build" &&
    emcmake cmake "$bullet_src" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
      -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
      -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF >"$deps/bullet-config.log" 2>&1 &&
    ninja -j "$jobs" BulletDynamics BulletCollision LinearMath >"$deps/bullet-build.log" 2>&1) ||
    { say "Bullet did not build: see $deps/bullet-build.log"; exit 1; }
  mkdir -p "$prefix/include/bullet"
  (cd "$bullet_src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  for l in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$deps/bullet-build" -name "lib$l.a" | head -n 1)" "$prefix/lib/"
  done
  mark "bullet-$bullet_version"
fi

# SQLite: the source package is the full tree; its amalgamation (sqlite3.c) is made natively
# with tcl, then compiled with emcc like any C file. No threads and no extension loading in a page.
read -r sqlite_src sqlite_version < <(fetch_source sqlite3)
if ! stamp "sqlite-$sqlite_version"; then
  say "building SQLite $sqlite_version for the browser"
  rm -rf "$deps/sqlite-build" && mkdir -p "$deps/sqlite-build"
  (cd "$deps/sqlite-build" && "$sqlite_src/configure" >"$deps/sqlite-config.log" 2>&1 &&
    make sqlite3.c >"$deps/sqlite-build.log" 2>&1 &&
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h "$prefix/include/") ||
    { say "SQLite did not build: see $deps/sqlite-build.log"; exit 1; }
  mark "sqlite-$sqlite_version"
fi

# simdjson: its single-file form, which falls back to portable code on WebAssembly.
read -r simdjson_src simdjson_version < <(fetch_source simdjson)
if ! stamp "simdjson-$simdjson_version"; then
  say "building simdjson $simdjson_version for the browser"
  mkdir -p "$deps/simdjson-build"
  emcc -O2 -std=c++17 -c "$simdjson_src/singleheader/simdjson.cpp" -o "$deps/simdjson-build/simdjson.o"
  emar rcs "$prefix/lib/libsimdjson.a" "$deps/simdjson-build/simdjson.o"
  cp "$simdjson_src/singleheader/simdjson.h" "$prefix/include/"
  mark "simdjson-$simdjson_version"
fi

# Header-only libraries: copies of the desktop build's headers, so that the host's /usr/include
# (and its C library) never enters the browser build. stb's functions are compiled once here.
for h in rapidjson fmt stb; do rm -rf "${prefix:?}/include/$h" && cp -r "/usr/include/$h" "$prefix/include/"; done
if [[ ! -f "$prefix/lib/libstb.a" || /usr/include/stb/stb_image.h -nt "$prefix/lib/libstb.a" ]]; then
  printf '%s\n' '#define STB_IMAGE_IMPLEMENTATION' '#include <stb_image.h>' \
    '#define STB_IMAGE_WRITE_IMPLEMENTATION' '#include <stb_image_write.h>' \
    '#define STB_RECT_PACK_IMPLEMENTATION' '#include <stb_rect_pack.h>' \
    '#define STB_TRUETYPE_IMPLEMENTATION' '#include <stb_truetype.h>' >"$deps/stb.c"
  emcc -O2 -I"$prefix/include/stb" -c "$deps/stb.c" -o "$deps/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$deps/stb.o"
fi

# pkg-config files, so that the game's own build files find every library as on the desktop.
pc() {  # name cflags libs
  printf 'Name: %s\nDescription: %s for the browser build\nVersion: 0\nCflags: %s\nLibs: %s\n' \
    "$1" "$1" "$2" "$3" >"$prefix/lib/pkgconfig/$1.pc"
}
pc bullet "-I$prefix/include/bullet" "$prefix/lib/libBulletDynamics.a $prefix/lib/libBulletCollision.a $prefix/lib/libLinearMath.a"
pc sqlite3 "-I$prefix/include" "$prefix/lib/libsqlite3.a"
pc simdjson "-I$prefix/include" "$prefix/lib/libsimdjson.a"
pc RapidJSON "-I$prefix/include" ""
pc fmt "-I$prefix/include -DFMT_HEADER_ONLY" ""
pc stb "-I$prefix/include/stb" "$prefix/lib/libstb.a"
pc openal "" "-lopenal"
# GL comes from Emscripten's WebGL 2 bindings; the platform's shim stands in for libepoxy.
pc epoxy "-I$root/engine/platform/web/include" ""

say "building the game"
cd "$root"
# Configured afresh each time (a few seconds): the toolchain file's flags apply to a new cache only.
cmake --preset web --fresh >"$deps/game-config.log" 2>&1 || { cat "$deps/game-config.log"; exit 1; }
cmake --build --preset web -j "$jobs"

rm -rf "$root/build/web" && mkdir -p "$root/build/web"
for f in index.html ridgerun.js ridgerun.wasm ridgerun.data; do cp "$root/build/web-game/$f" "$root/build/web/"; done
size() { stat -c %s "$1"; }
total=0
for f in "$root/build/web/"*; do total=$((total + $(gzip -9 -c "$f" | wc -c))); done
say "built build/web/: $(ls "$root/build/web" | tr '\n' ' ')($((total / 1024)) KiB compressed with gzip)"

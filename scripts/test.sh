#!/usr/bin/env bash
# Sets up a fresh machine, builds Ridgerun and runs every test: the unit and integration tests
# (debug build), the content check, then the same tests under the address and undefined-behaviour
# sanitizers and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
export LC_ALL=C
# No sound card and no display are needed: audio goes to OpenAL's null/loopback output and
# rendering tests use Mesa offscreen.
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

echo "== formatting"
# Every C++ file follows .clang-format; run scripts/format.sh to fix what this finds.
# The log goes to this checkout's build folder, so that two runs on one machine keep their own.
mkdir -p build
format_log=build/format.log
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror 2>"$format_log"; then
  head -n 40 "$format_log"; echo "unformatted files: run bash scripts/format.sh"; exit 1
fi

echo "== debug build and tests"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
echo "== clang-tidy"
# The project's .clang-tidy over every source of engine/, game/ and app/ (their headers come
# with them); any finding fails. RIDGERUN_TIDY=changed checks only the sources that differ from
# main, for a quick look before landing. Tests are left out: they compare bit patterns and
# build odd strings on purpose.
tidy_files=("$PWD/(engine|game|app)/.*\.cpp$")
rm -f /tmp/ridgerun-tidy.log
if [ "${RIDGERUN_TIDY:-all}" = changed ]; then
  mapfile -t tidy_files < <(git diff --name-only --diff-filter=d "$(git merge-base HEAD main)" -- 'engine/*.cpp' 'game/*.cpp' 'app/*.cpp')
fi
command -v run-clang-tidy-14 >/dev/null || { echo "run-clang-tidy-14 is missing: run scripts/setup.sh"; exit 1; }
if [ ${#tidy_files[@]} -gt 0 ]; then
  run-clang-tidy-14 -p build/dev -j "$jobs" -quiet "${tidy_files[@]}" >/tmp/ridgerun-tidy.log 2>&1 || true
fi
if grep -qE "(warning|error):" /tmp/ridgerun-tidy.log 2>/dev/null; then
  grep -E "(warning|error):" /tmp/ridgerun-tidy.log | sort -u | head -n 40
  echo "clang-tidy found the above; fix them (or, where the code is right as it stands, say why in a NOLINT)"
  exit 1
fi
echo "== content check"
build/dev/ridgerun check-content content
ctest --preset dev -j "$jobs" --timeout 600

echo "== sanitizer build, tests and fuzz targets"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
# Leak checking is on by default; programs that open a GL context turn it off for themselves.
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fuzz_seconds=${RIDGERUN_FUZZ_SECONDS:-20}
for fuzzer in build/asan/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=${fuzzer##*/fuzz_}
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "fuzz $name for ${fuzz_seconds}s"
  "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" >"$corpus.log" 2>&1 || {
    tail -n 40 "$corpus.log"; echo "fuzz target $name failed"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
# The naive players' first-life check (label naive) rides the same code as the solutions' replays
# and runs in the debug build above; under the sanitizer it would only cost time.
ctest --preset asan -j "$jobs" --timeout 900 -LE naive

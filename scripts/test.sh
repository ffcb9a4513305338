#!/usr/bin/env bash
# Sets up, checks, builds and runs every test:
#   - the gates: no include from a lower layer to a higher one, and the tree
#     clang-format clean (both before anything is built);
#   - build/x86_64: the Debug build with the tests, run under Wine;
#   - build/x86_64-release: the optimised 64-bit program and the benchmarks;
#   - build/i686: the optimised 32-bit program (the shipped one), compiled and
#     linked, not run (this kernel cannot run 32-bit code).
#   scripts/test.sh [ctest arguments...]
# ZR_SKIP_SETUP=1 skips the set-up, ZR_SKIP_RELEASE=1 the 64-bit optimised
# tree, ZR_SKIP_I686=1 the 32-bit one.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

[ "${ZR_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

JOBS=${ZR_JOBS:-$(nproc)}
BUILD64=${ZR_BUILD_DIR:-$ROOT/build/x86_64}
BUILD64R=${ZR_RELEASE_DIR:-$ROOT/build/x86_64-release}
BUILD32=${ZR_BUILD32_DIR:-$ROOT/build/i686}

echo "== gates =="
python3 scripts/check_layers.py "$ROOT"
bash scripts/check_format.sh

. scripts/configure.sh

echo "== building x86_64 (Debug, tests) =="
zr_configure "$BUILD64" x86_64-w64-mingw32 Debug -DZR_BUILD_TESTS=ON -DZR_I686_PROGRAM="$BUILD32/bin/zrbrowser.exe"
cmake --build "$BUILD64" -j "$JOBS"

if [ "${ZR_SKIP_RELEASE:-0}" != 1 ]; then
  echo "== building x86_64-release (optimised program, benchmarks) =="
  zr_configure "$BUILD64R" x86_64-w64-mingw32 RelWithDebInfo -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCHMARKS=ON
  cmake --build "$BUILD64R" -j "$JOBS"
fi

if [ "${ZR_SKIP_I686:-0}" != 1 ]; then
  echo "== building i686 (optimised shipped program) =="
  zr_configure "$BUILD32" i686-w64-mingw32 RelWithDebInfo -DZR_BUILD_TESTS=OFF
  cmake --build "$BUILD32" -j "$JOBS"
fi

echo "== running tests under Wine =="
export ZR_BUILD_DIR=$BUILD64
. scripts/wine-env.sh
trap zr_stop_background EXIT
zr_start_xvfb
zr_wine_prefix
zr_start_wineserver
cd "$BUILD64"
ctest --output-on-failure -j "$JOBS" --timeout 300 "$@"

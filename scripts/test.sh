#!/usr/bin/env bash
# Sets up, builds and runs every test: the 64-bit build runs under Wine, the
# 32-bit build (the shipped program) is compiled and linked.
#   scripts/test.sh [ctest arguments...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"

[ "${ZR_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

JOBS=${ZR_JOBS:-$(nproc)}
BUILD64=${ZR_BUILD_DIR:-$ROOT/build/x86_64}
BUILD32=${ZR_BUILD32_DIR:-$ROOT/build/i686}

configure() { # builddir triplet [args...]
  local dir=$1 triplet=$2; shift 2
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triplet.cmake" "$@" >/dev/null
}

echo "== building x86_64 (tests) =="
configure "$BUILD64" x86_64-w64-mingw32 -DZR_BUILD_TESTS=ON
cmake --build "$BUILD64" -j "$JOBS"

if [ "${ZR_SKIP_I686:-0}" != 1 ]; then
  echo "== building i686 (shipped program) =="
  configure "$BUILD32" i686-w64-mingw32 -DZR_BUILD_TESTS=OFF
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

#!/usr/bin/env bash
# CMake's cross-compiling emulator: runs one Windows test executable under Wine
# with the build's own prefix. scripts/test.sh has set up the environment.
set -u
: "${ZR_BUILD_DIR:=$(cd "$(dirname "$1")/.." && pwd)}"
export ZR_BUILD_DIR
. "$(dirname "$0")/wine-env.sh"
zr_wine_prefix
exec "$WINE" "$@"

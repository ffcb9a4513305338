# Sourced by the build scripts: configures one build tree.
#   zr_configure <builddir> <triplet> <build type> [cmake args...]
# Debug trees hold the tests; RelWithDebInfo trees (-O2 -g, NDEBUG) are
# optimised with symbols, as the shipped program is.
zr_configure() {
  local dir=$1 triplet=$2 type=$3; shift 3
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-$triplet.cmake" \
    -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

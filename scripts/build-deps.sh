#!/usr/bin/env bash
# Cross-builds the browser's third-party libraries from Debian's source
# packages into a cache outside the checkout, one prefix per target:
#   $ZR_DEPS_CACHE/<triplet>/<package>-<version>/   (include/, lib/)
# A package whose prefix already holds a ".done" stamp is not built again.
#
# Usage: scripts/build-deps.sh [triplet ...]   (default: both targets)
set -euo pipefail

CACHE=${ZR_DEPS_CACHE:-$HOME/.cache/zrbrowser-deps}
JOBS=${ZR_JOBS:-$(nproc)}
TRIPLETS=("$@")
[ ${#TRIPLETS[@]} -gt 0 ] || TRIPLETS=(x86_64-w64-mingw32 i686-w64-mingw32)
SRC="$CACHE/src"
TOOLCHAINS=$(cd "$(dirname "$0")/../cmake" && pwd)
mkdir -p "$SRC"

log() { printf '[deps] %s\n' "$*" >&2; }

# Fetches a Debian source package once and prints the path of its upstream tarball.
fetch() {
  local pkg=$1
  local tarball
  tarball=$(ls "$SRC/$pkg"/*.orig.tar.* 2>/dev/null | grep -v -e '\.asc$' -e 'orig-' | head -n 1 || true)
  if [ -z "$tarball" ]; then
    mkdir -p "$SRC/$pkg"
    # Exits non-zero when only the Debian part is missing; the upstream tarball is what we need.
    (cd "$SRC/$pkg" && apt-get source --download-only "$pkg" >"$SRC/$pkg/fetch.log" 2>&1) || true
    tarball=$(ls "$SRC/$pkg"/*.orig.tar.* 2>/dev/null | grep -v -e '\.asc$' -e 'orig-' | head -n 1 || true)
  fi
  [ -n "$tarball" ] || { log "no upstream tarball for $pkg (see $SRC/$pkg/fetch.log)"; exit 1; }
  echo "$tarball"
}

# Version of a fetched tarball: pkg_1.2.3.orig.tar.gz -> 1.2.3
version_of() { basename "$1" | sed -E 's/^[^_]+_([^.]+(\.[^.a-z]+)*)(\+[^.]*)?\.orig\.tar\..*$/\1/'; }

unpack() {
  local tarball=$1 dest=$2
  rm -rf "$dest"; mkdir -p "$dest"
  tar xf "$tarball" -C "$dest" --strip-components=1
}

cmake_build() { # srcdir builddir prefix triplet [cmake args...]
  local srcdir=$1 builddir=$2 prefix=$3 triplet=$4; shift 4
  cmake -S "$srcdir" -B "$builddir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAINS/toolchain-$triplet.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$builddir.log" 2>&1 &&
  cmake --build "$builddir" -j "$JOBS" >>"$builddir.log" 2>&1 &&
  cmake --install "$builddir" >>"$builddir.log" 2>&1 || { log "build failed: see $builddir.log"; exit 1; }
}

# The SQLite amalgamation is made once on the build machine (needs tclsh) and
# compiled for each target.
sqlite_amalgamation() {
  local tarball version dir
  tarball=$(fetch sqlite3); version=$(version_of "$tarball")
  dir="$SRC/sqlite3-amalgamation-$version"
  if [ ! -f "$dir/sqlite3.c" ]; then
    log "sqlite3 $version: making the amalgamation"
    local work="$SRC/sqlite3-work"
    unpack "$tarball" "$work"
    (cd "$work" && ./configure --disable-tcl >configure.log 2>&1 && make -j "$JOBS" sqlite3.c >make.log 2>&1) ||
      { log "sqlite3 amalgamation failed: see $work/*.log"; exit 1; }
    mkdir -p "$dir"
    cp "$work/sqlite3.c" "$work/sqlite3.h" "$work/sqlite3ext.h" "$dir/"
    rm -rf "$work"
  fi
  echo "$dir"
}

build_sqlite() {
  local triplet=$1 amal version prefix
  amal=$(sqlite_amalgamation); version=${amal##*-}
  prefix="$CACHE/$triplet/sqlite3-$version"
  [ -f "$prefix/.done" ] && { echo "$prefix"; return; }
  log "$triplet: sqlite3 $version"
  rm -rf "$prefix"; mkdir -p "$prefix/include" "$prefix/lib"
  # Serialized threading: the one connection is shared by several threads.
  "$triplet-gcc-posix" -O2 -c "$amal/sqlite3.c" -o "$prefix/lib/sqlite3.o" \
    -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_DEFAULT_FOREIGN_KEYS=0 -DSQLITE_OMIT_LOAD_EXTENSION
  "$triplet-gcc-ar-posix" rcs "$prefix/lib/libsqlite3.a" "$prefix/lib/sqlite3.o"
  rm "$prefix/lib/sqlite3.o"
  cp "$amal/sqlite3.h" "$amal/sqlite3ext.h" "$prefix/include/"
  touch "$prefix/.done"; echo "$prefix"
}

build_openssl() {
  local triplet=$1 tarball version prefix target work
  tarball=$(fetch openssl); version=$(version_of "$tarball")
  prefix="$CACHE/$triplet/openssl-$version"
  [ -f "$prefix/.done" ] && { echo "$prefix"; return; }
  log "$triplet: openssl $version (libcrypto only)"
  case $triplet in x86_64*) target=mingw64 ;; *) target=mingw ;; esac
  work="$CACHE/build/$triplet/openssl"
  unpack "$tarball" "$work"
  (cd "$work" && ./Configure "$target" --cross-compile-prefix="$triplet-" --prefix="$prefix" --libdir=lib \
      CC=gcc-posix CXX=g++-posix AR=gcc-ar-posix RANLIB=gcc-ranlib-posix \
      no-shared no-tests no-module no-engine no-dso no-legacy no-ui-console no-async \
      no-ssl3 no-dtls no-srp no-psk no-comp no-ocsp no-cms no-ts no-ct no-sm2 no-sm3 no-sm4 \
      >configure.log 2>&1 &&
    make -j "$JOBS" build_libs >make.log 2>&1 &&
    make install_dev >install.log 2>&1) || { log "openssl failed: see $work/*.log"; exit 1; }
  rm -rf "$work"
  touch "$prefix/.done"; echo "$prefix"
}

build_cmake_pkg() { # triplet debian-package name [cmake args...]
  local triplet=$1 pkg=$2 name=$3; shift 3
  local tarball version prefix work
  tarball=$(fetch "$pkg"); version=$(version_of "$tarball")
  prefix="$CACHE/$triplet/$name-$version"
  [ -f "$prefix/.done" ] && { echo "$prefix"; return; }
  log "$triplet: $name $version"
  work="$CACHE/build/$triplet/$name"
  unpack "$tarball" "$work/src"
  cmake_build "$work/src" "$work/build" "$prefix" "$triplet" "$@"
  rm -rf "$work"
  touch "$prefix/.done"; echo "$prefix"
}

build_target() {
  local triplet=$1
  local out="$CACHE/$triplet/deps.cmake"
  local sqlite openssl jsoncpp qrencode gtest bench tinyxml libzip
  sqlite=$(build_sqlite "$triplet")
  openssl=$(build_openssl "$triplet")
  jsoncpp=$(build_cmake_pkg "$triplet" libjsoncpp jsoncpp \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF \
    -DJSONCPP_WITH_CMAKE_PACKAGE=ON -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF)
  qrencode=$(build_cmake_pkg "$triplet" qrencode qrencode -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DWITHOUT_PNG=ON)
  gtest=$(build_cmake_pkg "$triplet" googletest googletest -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON)
  bench=$(build_cmake_pkg "$triplet" benchmark benchmark -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON)
  tinyxml=$(build_cmake_pkg "$triplet" tinyxml2 tinyxml2 -Dtinyxml2_BUILD_TESTING=OFF)
  # Reading only, against mingw's zlib: no encryption, bzip2 or lzma.
  libzip=$(build_cmake_pkg "$triplet" libzip libzip -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF)
  cat >"$out" <<EOF
# Generated by scripts/build-deps.sh: where this target's libraries live.
set(ZR_DEP_SQLITE "$sqlite")
set(ZR_DEP_OPENSSL "$openssl")
set(ZR_DEP_JSONCPP "$jsoncpp")
set(ZR_DEP_QRENCODE "$qrencode")
set(ZR_DEP_GTEST "$gtest")
set(ZR_DEP_BENCHMARK "$bench")
set(ZR_DEP_TINYXML2 "$tinyxml")
set(ZR_DEP_LIBZIP "$libzip")
EOF
  log "$triplet: ready ($out)"
}

# Fetch every source and make the amalgamation before the targets build side by side.
for pkg in sqlite3 openssl libjsoncpp qrencode googletest benchmark tinyxml2 libzip; do fetch "$pkg" >/dev/null; done
sqlite_amalgamation >/dev/null

pids=()
for t in "${TRIPLETS[@]}"; do
  build_target "$t" & pids+=($!)
done
rc=0
for p in "${pids[@]}"; do wait "$p" || rc=1; done
exit $rc

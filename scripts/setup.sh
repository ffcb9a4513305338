#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine and
# cross-builds the third-party libraries (cached outside the checkout).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev
  wine wine64 xvfb xauth x11-utils imagemagick
  cmake ninja-build ccache python3 python3-cryptography tcl perl make dpkg-dev clang-format-14
  publicsuffix fonts-wqy-microhei osslsigncode
  python3-pil python3-fonttools fonts-thai-tlwg fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Source packages: make sure apt knows deb-src entries for the configured archives.
enable_sources() {
  local changed=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -q '^Types: deb$' "$f"; then sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"; changed=1; fi
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list &&
     ! grep -q '^deb-src ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >>/etc/apt/sources.list; changed=1
  fi
  return $changed
}

need_update=0
enable_sources || need_update=1
[ ${#missing[@]} -eq 0 ] || need_update=1
if [ $need_update -eq 1 ]; then
  echo "[setup] apt-get update" >&2
  apt-get update -qq >/dev/null
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "[setup] installing: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

bash scripts/build-deps.sh

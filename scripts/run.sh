#!/usr/bin/env bash
# Sets up, builds and starts the optimised browser (build/x86_64-release)
# under Wine.
#   scripts/run.sh [browser arguments...]
# With a display (DISPLAY set) the browser opens there and this script waits
# for it to close. Without one, it starts a virtual display, lets the browser
# run for ZR_RUN_SECONDS (default 20), saves a screenshot to
# build/x86_64-release/artifacts/run.png and stops it.
# The local web service is started on 127.0.0.1 and the browser's web-API
# address points at it, so sign-in, nodes and the mirror list work without the
# vendor's service (ZR_NO_SERVICE=1 keeps the configured address).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
[ "${ZR_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh

BUILD=${ZR_RELEASE_DIR:-$ROOT/build/x86_64-release}
. scripts/configure.sh
zr_configure "$BUILD" x86_64-w64-mingw32 RelWithDebInfo -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCHMARKS=ON
cmake --build "$BUILD" -j "${ZR_JOBS:-$(nproc)}" --target zrbrowser

export ZR_BUILD_DIR=$BUILD
. scripts/wine-env.sh
SERVICE_PID=
cleanup() {
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true
  zr_stop_background
}
trap cleanup EXIT

headless=0
if [ -z "${DISPLAY:-}" ]; then headless=1; zr_start_xvfb; fi
zr_wine_prefix
zr_start_wineserver

BIN="$BUILD/bin"
if [ "${ZR_NO_SERVICE:-0}" != 1 ] && [ -f scripts/localservice/service.py ]; then
  portfile=$(mktemp)
  # The service speaks the same text cipher as the browser's settings.
  key=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["cipher/key"])' "$BIN/settings.json")
  iv=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["cipher/iv"])' "$BIN/settings.json")
  /usr/bin/python3 scripts/localservice/service.py --port 0 --port-file "$portfile" --key "$key" --iv "$iv" \
    --log "$BUILD/localservice.log" >/dev/null 2>&1 </dev/null &
  SERVICE_PID=$!
  for _ in $(seq 1 50); do [ -s "$portfile" ] && break; sleep 0.1; done
  port=$(cat "$portfile"); rm -f "$portfile"
  if [ -n "$port" ]; then
    /usr/bin/python3 - "$BIN/settings.json" "http://127.0.0.1:$port/" <<'PY'
import json, sys
path, url = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as f:
    settings = json.load(f)
settings["app/apiurl_pro"] = url
with open(path, "w", encoding="utf-8") as f:
    json.dump(settings, f, ensure_ascii=False, indent=2)
PY
    echo "local web service on 127.0.0.1:$port (log: $BUILD/localservice.log)"
  fi
fi

cd "$BIN"
if [ $headless = 0 ]; then
  "$WINE" ./zrbrowser.exe "$@"
else
  "$WINE" ./zrbrowser.exe "$@" >"$BUILD/browser.log" 2>&1 </dev/null &
  sleep "${ZR_RUN_SECONDS:-20}"
  mkdir -p "$BUILD/artifacts"
  import -display "$DISPLAY" -window root "$BUILD/artifacts/run.png" && echo "screenshot: $BUILD/artifacts/run.png"
fi

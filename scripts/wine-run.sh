#!/usr/bin/env bash
# CMake's cross-compiling emulator: runs one Windows test executable under Wine
# with the build's own prefix. scripts/test.sh has set up the environment.
#
# The program's output goes to a file first and is printed when it ends: Wine
# starts helper processes (the desktop window's process among them) that
# inherit the standard handles and outlive the test, and CTest would wait for
# them if they held its pipe.
set -u
: "${ZR_BUILD_DIR:=$(cd "$(dirname "$1")/.." && pwd)}"
export ZR_BUILD_DIR
. "$(dirname "$0")/wine-env.sh"
zr_wine_prefix
out=$(mktemp "${TMPDIR:-/tmp}/zr-test-XXXXXX.log")
child=
trap 'kill $child 2>/dev/null; cat "$out"; rm -f "$out"; exit 124' TERM INT
run() {
  "$WINE" "$@" >"$out" 2>&1 </dev/null &
  child=$!
  wait $child
  rc=$?
}
run "$@"
# A test program prints its first test's name, flushed, before that test
# runs. One that fails having printed nothing at all never reached its
# tests: Wine did not get it going (seen rarely, under load). It runs once
# more, and says so; a program that fails that way twice fails the test.
if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
  echo "wine-run: $* ended with code $rc and no output; running it once more" >&2
  run "$@"
fi
cat "$out"
# A program that ends without a word still says how it ended.
[ -s "$out" ] || [ "$rc" -eq 0 ] || echo "wine-run: $* ended with code $rc and no output" >&2
rm -f "$out"
exit $rc

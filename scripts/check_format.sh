#!/usr/bin/env bash
# Fails, listing the files, when any tracked C or C++ file is not as
# clang-format 14 would write it (.clang-format at the root).
#   scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${ZR_CLANG_FORMAT:-clang-format-14}
command -v "$FORMAT" >/dev/null || { echo "check_format: $FORMAT is missing (scripts/setup.sh installs it)" >&2; exit 1; }
bad=$(git ls-files -z -- '*.cpp' '*.h' '*.c' |
  xargs -0 -r -n 25 -P "${ZR_JOBS:-$(nproc)}" sh -c \
    'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$FORMAT" | sort)
if [ -n "$bad" ]; then
  echo "check_format: not clang-format clean (run: $FORMAT -i <file>):" >&2
  echo "$bad" >&2
  exit 1
fi

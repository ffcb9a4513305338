#!/usr/bin/env python3
"""Checks that every #include between the program's layers points downwards.

The layers, lowest first: platform, base, data, net, core, components, views,
app. A file of one layer may include files of its own layer and the ones
below it, never one above. Tests follow the same rule: tests/<layer>/ and
tests/support/<layer>/ belong to <layer>; tests/e2e/ and tests/benchmarks/
run the whole program and stand with app.

    scripts/check_layers.py [root]

Prints one line per upward include (file, line, the two layers) and exits
with 1 when there is any; 0 otherwise. Only files git tracks are read.
"""

import os
import re
import subprocess
import sys

LAYERS = ["platform", "base", "data", "net", "core", "components", "views", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}
# Test folders that exercise the whole program.
TOP_TEST_FOLDERS = {"e2e": "app", "benchmarks": "app"}
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".rc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer a path of the tree belongs to, or None outside the layers."""
    parts = path.split("/")
    if parts[0] in RANK:
        return parts[0]
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] == "support":
            return parts[2] if len(parts) > 3 and parts[2] in RANK else None
        if parts[1] in RANK:
            return parts[1]
        return TOP_TEST_FOLDERS.get(parts[1])
    return None


def tracked_sources(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
    return [p for p in out.decode("utf-8").split("\0") if p.endswith(SOURCE_SUFFIXES)]


def upward_includes(root, path):
    """(line number, included path, its layer) for each include that points up."""
    own = layer_of(path)
    if own is None:
        return []
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1))
            if target is not None and RANK[target] > RANK[own]:
                found.append((number, match.group(1), target))
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = 0
    for path in tracked_sources(root):
        for number, target_path, target in upward_includes(root, path):
            print(f'{path}:{number}: includes "{target_path}": layer {layer_of(path)} may not include '
                  f"layer {target} (order: {' < '.join(LAYERS)})")
            problems += 1
    if problems:
        print(f"check_layers: {problems} upward include(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that every folder under src/ includes only its own layer and those below it.

usage: check_layers.py [SRC_DIR]   (default: the src/ folder next to tools/)

The layers, top to bottom, are the top-level folders of src/; a subfolder
(engine/forensic, platform/pdf_reader) belongs to the layer it sits in. An
include names a layer by its first path component ("models/session.h",
<engine/report/alert_hub.h>) or, for a quoted path that exists next to the
including file ("../app/cli.h"), by where that file lies. Other includes are
outside the project and ignored. A top-level folder missing from LAYERS is an
error too, so that a new folder gets its place in the order.

Prints one line per upward include and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

LAYERS = ["app", "engine", "models", "tokenizer", "platform"]  # top first
RANK = {name: rank for rank, name in enumerate(LAYERS)}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def layer_of(src, path):
    """The top-level folder of `path` under `src`, or None outside it."""
    rel = os.path.relpath(os.path.normpath(path), src)
    if rel.startswith(".."):
        return None
    parts = rel.split(os.sep)
    return parts[0] if len(parts) > 1 else None


def included_layer(src, including_file, bracket, target):
    if bracket == '"':
        beside = os.path.join(os.path.dirname(including_file), target)
        if os.path.isfile(beside):
            return layer_of(src, beside)
    first = target.split("/", 1)[0]
    return first if first in RANK else None


def check(src):
    problems = []
    for entry in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, entry)) and entry not in RANK:
            problems.append(f"{entry}/: not a layer; give it a place in LAYERS of {os.path.basename(__file__)}")
    for layer in LAYERS:
        root = os.path.join(src, layer)
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target_layer = included_layer(src, path, m.group(1), m.group(2))
                        if target_layer is not None and RANK[target_layer] < RANK[layer]:
                            rel = os.path.relpath(path, src)
                            problems.append(f"{rel}:{number}: {layer} includes {m.group(2)} "
                                            f"from {target_layer}, a layer above it")
    return problems


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    if not os.path.isdir(src):
        print(f"check_layers: no folder {src}", file=sys.stderr)
        return 2
    problems = check(src)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s) with the layer order {' -> '.join(LAYERS)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

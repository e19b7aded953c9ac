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

Inside a layer listed in PARTS, its subfolders keep an order of their own:
groups top first, a subfolder may include its own group's files only from
itself (the folders of one group stand apart) and any group below. Files of
other layers may include any part. A subfolder missing from PARTS is an error.

Prints one line per upward include and exits 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

LAYERS = ["app", "engine", "models", "tokenizer", "platform"]  # top first
RANK = {name: rank for rank, name in enumerate(LAYERS)}
PARTS = {
    "engine": [["report", "forensic"], ["stream", "ingest"], ["analysis"], ["evidence"]],  # top first
}
PART_RANK = {layer: {part: rank for rank, group in enumerate(groups) for part in group}
             for layer, groups in PARTS.items()}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def place(components):
    """(layer, part) of a path given as its folders under src/; part is None
    outside a layer with parts."""
    layer = components[0]
    part = components[1] if layer in PARTS and len(components) > 2 else None
    return layer, part


def place_of(src, path):
    """(layer, part) of `path` under `src`, or None outside it."""
    rel = os.path.relpath(os.path.normpath(path), src)
    if rel.startswith(".."):
        return None
    components = rel.split(os.sep)
    return place(components) if len(components) > 1 else None


def included_place(src, including_file, bracket, target):
    if bracket == '"':
        beside = os.path.join(os.path.dirname(including_file), target)
        if os.path.isfile(beside):
            return place_of(src, beside)
    components = target.split("/")
    return place(components) if components[0] in RANK else None


def label(layer, part):
    return f"{layer}/{part}" if part else layer


def order_problem(source, target):
    """Why an include from `source` of `target` (each a (layer, part)) breaks the order, or None."""
    (layer, part), (target_layer, target_part) = source, target
    if RANK[target_layer] < RANK[layer]:
        return f"from {target_layer}, a layer above it"
    if target_layer != layer or part is None or target_part is None or part == target_part:
        return None
    ranks = PART_RANK[layer]
    if target_part not in ranks:
        return None  # reported as an unknown folder
    if ranks[target_part] < ranks[part]:
        return f"from {label(target_layer, target_part)}, a part above it"
    if ranks[target_part] == ranks[part]:
        return f"from {label(target_layer, target_part)}, a part that stands apart from it"
    return None


def check(src):
    problems = []
    for entry in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, entry)) and entry not in RANK:
            problems.append(f"{entry}/: not a layer; give it a place in LAYERS of {os.path.basename(__file__)}")
    for layer in PARTS:
        root = os.path.join(src, layer)
        for entry in sorted(os.listdir(root)) if os.path.isdir(root) else []:
            if os.path.isdir(os.path.join(root, entry)) and entry not in PART_RANK[layer]:
                problems.append(f"{layer}/{entry}/: not a part; give it a place in PARTS of "
                                f"{os.path.basename(__file__)}")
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
                        target = included_place(src, path, m.group(1), m.group(2))
                        source = place_of(src, path)
                        why = order_problem(source, target) if target is not None else None
                        if why:
                            rel = os.path.relpath(path, src)
                            problems.append(f"{rel}:{number}: {label(*source)} includes {m.group(2)} {why}")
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
        parts = "; ".join(f"{layer}: {' -> '.join(' | '.join(g) for g in groups)}" for layer, groups in PARTS.items())
        print(f"{len(problems)} problem(s) with the layer order {' -> '.join(LAYERS)} ({parts})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

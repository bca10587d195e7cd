#!/usr/bin/env python3
"""Checks that every quoted #include of the sources points down the layer table.

The table is the one in the tree's ARCHITECTURE.md: a Markdown table whose first
column is the layer number and whose second names its folders in backticks
(`ui/kit/`), or single files by a pattern (`ui/dialogs/dialog_service.*`). A file
belongs to the entry that names it most closely. A file may include files of its
own layer or a lower one; an include of a higher layer is reported with its file,
line and both layers. tests/ and bench/ may include anything.

Usage: check_layers.py [ROOT]   (default: the current folder)
Exit status 0 when every include points down, 1 otherwise.
"""

import fnmatch
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inc", ".ipp")
EXEMPT_FOLDERS = ("tests", "bench")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*(\d+)\s*\|([^|]*)\|")
NAME = re.compile(r"`([^`]+)`")


class Entry:
    def __init__(self, layer, name):
        self.layer = layer
        self.name = name

    def matches(self, path):
        if self.name.endswith("/"):
            return path.startswith(self.name)
        return fnmatch.fnmatchcase(path, self.name)

    def closeness(self):
        # A file pattern is closer than any folder; a deeper folder than its parent.
        return (0 if self.name.endswith("/") else 1, len(self.name))


def read_table(architecture_md):
    entries = []
    if not os.path.isfile(architecture_md):
        return entries
    with open(architecture_md, encoding="utf-8") as f:
        for line in f:
            row = ROW.match(line)
            if row:
                for name in NAME.findall(row.group(2)):
                    entries.append(Entry(int(row.group(1)), name))
    return entries


def layer_of(entries, path):
    found = [e for e in entries if e.matches(path)]
    return max(found, key=Entry.closeness) if found else None


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        # Build trees and hidden folders hold no sources of ours.
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".")
            and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))
            and not (rel_folder == "." and d in EXEMPT_FOLDERS))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_folder, name)).replace(os.sep, "/")


def resolve(root, including, target):
    """The tree's file an include names: beside the including file first, then
    from the root, as the build's include path has it; None for any other."""
    for base in (os.path.dirname(including), ""):
        path = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/")
        if not path.startswith("../") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def check(root):
    """The faults found under root, one message each."""
    entries = read_table(os.path.join(root, "ARCHITECTURE.md"))
    if not entries:
        return ["ARCHITECTURE.md: no layer table found"]
    faults = []
    for path in source_files(root):
        own = layer_of(entries, path)
        if own is None:
            faults.append(f"{path}: its folder has no layer in ARCHITECTURE.md")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                include = INCLUDE.match(line)
                if not include:
                    continue
                target = resolve(root, path, include.group(1))
                if target is None or target.split("/")[0] in EXEMPT_FOLDERS:
                    continue
                theirs = layer_of(entries, target)
                if theirs is None:
                    faults.append(f"{path}:{number}: includes {target}, "
                                  "whose folder has no layer in ARCHITECTURE.md")
                elif theirs.layer > own.layer:
                    faults.append(f"{path}:{number}: layer {own.layer} ({own.name}) includes "
                                  f"{target} of the higher layer {theirs.layer} ({theirs.name})")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else "."
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer table of ARCHITECTURE.md")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

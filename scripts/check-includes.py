#!/usr/bin/env python3
"""Fails when a source file includes a header from a layer above its own, or
from a sibling layer. The layers, from the ground up:

    files/                      the desk's three files, no screen
    console/                    cells, glyphs, keys, terminals (reads screen images through files/)
    screens/                    what every screen shares: states, RunState, waits, layout
    visitor/  owner/  admin/    siblings: none includes another
    shell/                      start-up, main screen, the state table, main

admin/ stands on console/ and files/ only, never on screens/; its subfolders
(commands/, shared/, pictures/) count as admin/ and include each other freely.
Includes within a folder, of the standard library and of generated headers
("Version.h") are always allowed.
"""
import pathlib
import re
import sys

RANK = {"files": 0, "console": 1, "screens": 2, "visitor": 3, "owner": 3, "admin": 3, "shell": 4}
# What each layer may include besides its own folder.
ALLOWED = {
    "files": set(),
    "console": {"files"},
    "screens": {"files", "console"},
    "visitor": {"files", "console", "screens"},
    "owner": {"files", "console", "screens"},
    "admin": {"files", "console"},
    "shell": {"files", "console", "screens", "visitor", "owner"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def main() -> int:
    source_root = pathlib.Path(__file__).resolve().parent.parent / "src"
    problems = []
    for path in sorted(source_root.rglob("*")):
        if path.suffix not in {".h", ".cpp", ".in"}:
            continue
        layer = path.relative_to(source_root).parts[0]
        if layer not in RANK:
            continue
        for included in INCLUDE.findall(path.read_text()):
            target = included.split("/")[0] if "/" in included else None
            if target is None or target == layer:
                continue
            if target not in RANK:
                problems.append(f"{path.relative_to(source_root)}: includes {included}, of no known layer")
            elif target not in ALLOWED[layer]:
                direction = "up" if RANK[target] > RANK[layer] else "sideways"
                problems.append(f"{path.relative_to(source_root)}: includes {included} ({direction}: {layer}/ may use "
                                f"{', '.join(sorted(ALLOWED[layer])) or 'nothing outside itself'})")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) break the layers", file=sys.stderr)
        return 1
    print("includes follow the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Each room of the window includes only its own headers and those of the rooms it links
(src/ui/CMakeLists.txt, followed through the rooms they link in turn). A header of a room it may
not use compiles, since every room sees all of src/, and would tie the rooms in a knot unseen."""
import os
import re
import sys

ui = sys.argv[1]
cmake = open(os.path.join(ui, "CMakeLists.txt")).read()
links = {}
for room, uses in re.findall(r"waystation_room\((\w+)\s.*?USES([^)]*)\)", cmake, re.S):
    links[room] = set(re.findall(r"waystation_ui_(\w+)", uses))


def reachable(room, seen=None):
    seen = set() if seen is None else seen
    for used in links.get(room, ()):
        if used not in seen:
            seen.add(used)
            reachable(used, seen)
    return seen


faults = []
for room in sorted(links):
    allowed = reachable(room) | {room}
    folder = os.path.join(ui, room)
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                included = re.match(r'#include "ui/(\w+)/', line)
                if included and included.group(1) not in allowed:
                    faults.append(f"{room}/{name}:{number}: the {room} room may not use {included.group(1)}")
stray = [name for name in os.listdir(ui) if name.endswith((".cpp", ".h"))]
faults += [f"{name}: a source file directly in src/ui belongs to a room" for name in stray]
print("\n".join(faults) if faults else f"{len(links)} rooms, each using only what it links")
sys.exit(1 if faults else 0)

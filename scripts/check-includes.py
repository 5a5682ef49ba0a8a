#!/usr/bin/env python3
"""Checks that the program's folders include one another in one direction.

Every folder at the top of the sources is a room. A file may include a header
of its own room or of a room that its row below names, nothing else: no room
above it, and nothing outside the program (tests/ and bench/ are not rooms;
they may include any room). The table itself must have no circle.

Prints every include that breaks the table as "file:line: #include ...: why"
and exits with 1; exits with 0 when every include keeps it.
"""

import os
import re
import sys

# Each room and the rooms it may include, from the top down.
ROOMS = {
    # The window: the dialog, its commands, and the Win32 implementations it
    # makes.
    "ui": ["packs", "generate", "store", "sound", "zip", "xml", "catalogue", "text",
           "system", "platform", "win"],
    # Packs of a set: packing one and installing one.
    "packs": ["generate", "store", "sound", "zip", "xml", "catalogue", "text", "system"],
    # "Generuj": the window's contents saved as a set.
    "generate": ["store", "sound", "zip", "xml", "catalogue", "text", "system"],
    # The sets beside the program: saved, published, loaded and recovered.
    "store": ["sound", "zip", "xml", "catalogue", "text", "system"],
    # What sound files hold, and their checks.
    "sound": ["system"],
    # ZIP archives read and written (their names in UTF-8).
    "zip": ["xml", "system"],
    # XML and UTF-8.
    "xml": [],
    # The events a set has sounds for.
    "catalogue": [],
    # Paths, names and numbers as texts.
    "text": [],
    # What the program needs from the window and the operating system.
    "system": [],
    # The Win32 implementations of system/ (and of zip/'s code page).
    "platform": ["system", "zip", "win"],
    # The thin layer over Win32 windows, dialogs and libraries.
    "win": [],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".cpp")


def FindCircle(graph):
    """A list of rooms that lead back to the first, or None."""
    state = {}
    path = []

    def Visit(room):
        state[room] = "open"
        path.append(room)
        for below in graph.get(room, []):
            if state.get(below) == "open":
                return path[path.index(below):] + [below]
            if below not in state:
                circle = Visit(below)
                if circle:
                    return circle
        path.pop()
        state[room] = "done"
        return None

    for room in graph:
        if room not in state:
            circle = Visit(room)
            if circle:
                return circle
    return None


def RoomOf(path):
    first = path.split("/", 1)[0]
    return first if first in ROOMS else None


def Main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = []

    unknown = sorted({r for below in ROOMS.values() for r in below if r not in ROOMS})
    for room in unknown:
        problems.append(f"scripts/check-includes.py: the table names an unknown room {room}")
    circle = FindCircle(ROOMS)
    if circle:
        problems.append("scripts/check-includes.py: the table has a circle: " +
                        " -> ".join(circle))

    used = {room: set() for room in ROOMS}
    for room in sorted(ROOMS):
        for folder, _, names in sorted(os.walk(os.path.join(root, room))):
            for name in sorted(names):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                full = os.path.join(folder, name)
                file = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8") as source:
                    lines = source.read().split("\n")
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if "/" not in target:
                        target = os.path.dirname(file) + "/" + target
                    target_room = RoomOf(target)
                    if target_room == room:
                        continue
                    if target_room is None:
                        why = f"{target} is in no room of the program"
                    elif target_room not in ROOMS[room]:
                        allowed = ", ".join(sorted(ROOMS[room])) or "nothing"
                        why = (f"{room}/ may not include {target_room}/ "
                               f"({room}/ may include: {allowed})")
                    else:
                        used[room].add(target_room)
                        continue
                    problems.append(f"{file}:{number}: {line.strip()}: {why}")

    circle = FindCircle({room: sorted(below) for room, below in used.items()})
    if circle:
        problems.append("the includes go round in a circle: " + " -> ".join(circle))

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check-includes: {len(problems)} problem(s) with the rooms' direction",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(Main())

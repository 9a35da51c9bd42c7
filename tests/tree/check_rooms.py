#!/usr/bin/env python3
"""The shape of the tree: the game's rooms use only the rooms below them, no files of the
programs call each other in a circle, however long the way round, and no folder holds more than
MOST_SUBJECTS of them. A file is its header and its source together; it needs another when either
includes the other's header. A header without a source of its own may still declare functions
that other sources define: a file that includes it calls each of those sources, so that a circle
through such a header is seen too. One that declares nothing defined elsewhere (a record, a
table) calls nothing and is no step of a circle, but a room may still use only the rooms below
it."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1])
FOLDERS = ["platform", "common", "game", "editor", "server"]
# Each room with the rooms it may use: the platform at the bottom, what both programs share above
# it, then the game's rooms and the editor.
BELOW_GAME = {"platform", "common"}
ROOM_USES = {
    "platform": set(),
    "common": {"platform"},
    # The browser backend's folder also builds the pages' programs, and stands in there for the one
    # piece of what both programs share that the browser build lacks.
    "platform/web": {"platform", "common"},
    # The backends, which no room of the game names: the program hands its room the machine.
    "platform/headless": {"platform"},
    "platform/sdl": {"platform"},
    "game/options": BELOW_GAME,
    "game/rules": BELOW_GAME,
    "game/devices": BELOW_GAME | {"game/rules"},
    "game/comforts": BELOW_GAME | {"game/options", "game/rules", "game/devices"},
    "game/ratings": BELOW_GAME | {"game/options", "game/rules"},
    "game/simulated_player": BELOW_GAME | {"game/options", "game/rules"},
    "game/match": BELOW_GAME | {"game/options", "game/rules", "game/devices", "game/comforts", "game/ratings"},
    "game/replay": BELOW_GAME
    | {"game/options", "game/rules", "game/devices", "game/comforts", "game/ratings", "game/match"},
    "game/net": BELOW_GAME
    | {"game/options", "game/rules", "game/devices", "game/comforts", "game/ratings", "game/match", "game/replay"},
    "game/computer": BELOW_GAME
    | {"game/options", "game/rules", "game/devices", "game/comforts", "game/ratings", "game/simulated_player",
       "game/match"},
    "game": BELOW_GAME
    | {"game/options", "game/rules", "game/devices", "game/comforts", "game/ratings", "game/simulated_player",
       "game/match", "game/replay", "game/computer", "game/net", "platform/headless", "platform/sdl"},
    "editor": BELOW_GAME,
    # The relay server runs no machine: it may use no room, only the few files of the others that
    # use nothing but each other (SERVER_SHARES).
    "server": {"server/rating", "server/store"},
    # The check of a rated match replays it with the game's own code on the headless machine, and
    # reads a match as the relay kept it as a watcher reads one.
    "server/check": BELOW_GAME
    | {"game/options", "game/rules", "game/devices", "game/comforts", "game/ratings", "game/simulated_player",
       "game/match", "game/replay", "game/computer", "game/net", "platform/headless", "server/rating"},
    # Where a match is rated: the checker's request and verdict, its process, the store.
    "server/rating": {"server", "server/store"},
    # The rating list's store: the rating rule and nothing else of the game.
    "server/store": set(),
}
# The files pairfall-server shares with the game: the command-line table, the bounded byte fields,
# the relay's messages and the servers' addresses in them, the match's type byte, the invite codes and
# the rating rule.
SERVER_SHARES = {
    "common/command_line",
    "common/byte_fields",
    "game/net/relay_messages",
    "game/net/relay_address",
    "game/net/message_type",
    "game/options/invite_code",
    "game/ratings/rating_rule",
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# A function declared at the outer level of a header: a name, its parameters and the semicolon.
DECLARATION = re.compile(r"^[A-Za-z_][\w:<>,&*\s]*?\b([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:noexcept\s*)?;", re.MULTILINE)
MOST_SUBJECTS = 20


def defines(text, name):
    """Whether the source defines the function at its outer level: a type, the name, its parameters
    and a body."""
    pattern = r"^(?:[\w:<>,&*]+[ \t]+)+[&*]*" + re.escape(name) + r"\s*\([^;{}()]*\)\s*(?:noexcept\s*)?\{"
    return re.search(pattern, text, re.MULTILINE) is not None


def mentions(text, name):
    return re.search(r"\b" + re.escape(name) + r"\s*\(", text) is not None


def room_of(unit):
    parts = unit.split("/")
    if len(parts) > 2 and "/".join(parts[:2]) in ROOM_USES:
        return "/".join(parts[:2])
    return parts[0]


def unit_of(path):
    return str(path.with_suffix(""))


def main():
    needs = {}
    calls = {}
    texts = {}
    faults = []
    for folder in FOLDERS:
        subjects = {}
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            subjects.setdefault(path.parent, set()).add(path.stem)
            unit = unit_of(path.relative_to(ROOT))
            text = path.read_text(encoding="utf-8")
            texts[path.relative_to(ROOT)] = text
            for header in INCLUDE.findall(text):
                other = unit_of(pathlib.Path(header))
                if other != unit and (ROOT / header).exists():
                    needs.setdefault(unit, set()).add(other)
        for parent, names in sorted(subjects.items()):
            if len(names) > MOST_SUBJECTS:
                faults.append(f"{parent.relative_to(ROOT)} holds {len(names)} files, more than {MOST_SUBJECTS}")
    with_source = {unit_of(p) for p in texts if p.suffix == ".cpp"}
    # For a header without a source of its own, each function it declares with the sources that
    # define it.
    declared = {}
    for header, text in texts.items():
        unit = unit_of(header)
        if header.suffix != ".h" or unit in with_source:
            continue
        declared[unit] = {
            name: {unit_of(source) for source, source_text in texts.items()
                   if source.suffix == ".cpp" and defines(source_text, name)}
            for name in set(DECLARATION.findall(text))
        }
    sources = {unit_of(p): text for p, text in texts.items() if p.suffix == ".cpp"}
    for unit, others in needs.items():
        if unit not in with_source:
            continue
        calls[unit] = {other for other in others if other in with_source}
        # Through a header without a source: the sources of what this file calls and does not
        # define itself.
        text = sources[unit]
        for other in others:
            for name, where in declared.get(other, {}).items():
                if unit not in where and mentions(text, name):
                    calls[unit] |= where
    for unit, others in sorted(needs.items()):
        room = room_of(unit)
        for other in sorted(others):
            other_room = room_of(other)
            if room.startswith("server") and other in SERVER_SHARES:
                continue
            if other_room != room and other_room not in ROOM_USES.get(room, set()):
                faults.append(f"{unit} uses {other}: {room} may not use {other_room}")
    # What the server shares stays free of everything else.
    for unit in sorted(SERVER_SHARES):
        for other in sorted(needs.get(unit, ())):
            if other not in SERVER_SHARES:
                faults.append(f"{unit} uses {other}: what the server shares may use only itself")
    # Circles: a depth-first walk that finds a way back to a file on the current path.
    state = {}
    path = []

    def walk(unit):
        state[unit] = "open"
        path.append(unit)
        for other in sorted(calls.get(unit, ())):
            if state.get(other) == "open":
                faults.append("circle: " + " -> ".join(path[path.index(other):] + [other]))
            elif other not in state:
                walk(other)
        path.pop()
        state[unit] = "done"

    for unit in sorted(calls):
        if unit not in state:
            walk(unit)
    for fault in faults:
        print(fault)
    print(f"{len(needs)} files read, {len(faults)} faults")
    return 1 if faults else 0


sys.exit(main())

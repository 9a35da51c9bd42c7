#!/usr/bin/env python3
"""The tree check on small trees of its own, each with one fault planted (or none): it fails on
every planted fault with a line that names it, and passes the same tree without it."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("check_rooms.py")

# Two editing modes that call each other through one header without a source of its own.
MODES_HEADER = "#pragma once\nvoid edit_with_mouse();\nvoid edit_with_keyboard();\n"
MOUSE = '#include "editor/modes.h"\n\nvoid edit_with_mouse()\n{\n    edit_with_keyboard();\n}\n'
KEYBOARD = '#include "editor/modes.h"\n\nvoid edit_with_keyboard()\n{\n    edit_with_mouse();\n}\n'
KEYBOARD_ALONE = '#include "editor/modes.h"\n\nvoid edit_with_keyboard()\n{\n}\n'
# A record both include: no step of a circle.
RECORD = "#pragma once\nstruct Grid {\n    int cells[4];\n};\n"


def subjects(folder, count):
    return {f"{folder}/subject_{i}.h": "#pragma once\n" for i in range(count)}


CASES = [
    ("a circle through a header without a source",
     {"editor/modes.h": MODES_HEADER, "editor/mouse.cpp": MOUSE, "editor/keyboard.cpp": KEYBOARD},
     "circle: editor/keyboard -> editor/mouse -> editor/keyboard"),
    ("one way through a header without a source, and a record",
     {"editor/modes.h": MODES_HEADER, "editor/mouse.cpp": MOUSE, "editor/keyboard.cpp": KEYBOARD_ALONE,
      "editor/grid.h": RECORD},
     None),
    ("a circle of files with headers of their own",
     {"common/a.h": "#pragma once\nvoid a();\n", "common/a.cpp": '#include "common/a.h"\n#include "common/b.h"\n',
      "common/b.h": "#pragma once\nvoid b();\n", "common/b.cpp": '#include "common/b.h"\n#include "common/a.h"\n'},
     "circle: common/a -> common/b -> common/a"),
    ("a folder of more than twenty files", subjects("platform/video", 21),
     "platform/video holds 21 files, more than 20"),
    ("a folder of twenty files", subjects("platform/video", 20), None),
    ("a game room that names a backend",
     {"platform/headless/machine.h": "#pragma once\n",
      "game/replay/replay.cpp": '#include "platform/headless/machine.h"\n'},
     "game/replay may not use platform/headless"),
    ("the program that hands its rooms the backend",
     {"platform/headless/machine.h": "#pragma once\n", "game/main.cpp": '#include "platform/headless/machine.h"\n'},
     None),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for folder in ("platform", "common", "game", "editor"):
            pathlib.Path(root, folder).mkdir()
        for name, text in files.items():
            path = pathlib.Path(root, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)


def main():
    failed = 0
    for name, files, fault in CASES:
        result = run(files)
        if fault is None:
            ok = result.returncode == 0
        else:
            ok = result.returncode == 1 and fault in result.stdout
        if not ok:
            failed += 1
            print(f"{name}: status {result.returncode}, expected {'0' if fault is None else '1 with ' + fault}")
            print(result.stdout + result.stderr)
    print(f"{len(CASES)} planted trees, {failed} checked wrongly")
    return 1 if failed else 0


sys.exit(main())

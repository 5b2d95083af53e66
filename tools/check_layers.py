#!/usr/bin/env python3
"""Checks that no include in src/ or server/ runs up a layer.

Layers of src/, lowest first (a folder may include its own layer and the ones below):

  0  text, resources       plain helpers and carried data
  1  base                  clock, lanes, the run's context, the interfaces the core asks of a
                           front end
  2  window                the window model: controls, their state, the windows' layouts
  3  net, log, settings, graphics
  4  login, gamedata
  5  garden
  6  automation
  7  handlers              what the windows' controls do, the start-up, the run host
  8  program               what both entry points set up, and headless mode (no Qt)
  9  qt                    every Qt file
 10  app                   the entry point

base is stricter than its rank: it may include only text/ and itself. Qt headers may be
included in qt/ and app/ only. server/ stands beside the program: it may include itself
and the headers of src/shared_with_server.txt (the files floravin_common is built from,
read from the same list), nothing else of src/.

Usage: check_layers.py [ROOT]      exit status 1 and one line per fault when a rule is broken
       check_layers.py --self-test  plants faults in a scratch tree and expects each to be found
"""

import pathlib
import re
import sys
import tempfile

RANKS = {
    "text": 0, "resources": 0,
    "base": 1,
    "window": 2,
    "net": 3, "log": 3, "settings": 3, "graphics": 3,
    "login": 4, "gamedata": 4,
    "garden": 5,
    "automation": 6,
    "handlers": 7,
    "program": 8,
    "qt": 9,
    "app": 10,
}
QT_FOLDERS = {"qt", "app"}
BASE_MAY_INCLUDE = {"text", "base"}
SHARED_LIST = "src/shared_with_server.txt"


def shared_with_server(root):
    """The headers of src/ that server/ may include, from the list floravin_common is built from."""
    path = pathlib.Path(root, SHARED_LIST)
    if not path.exists():
        return set()
    lines = (line.strip() for line in path.read_text(encoding="utf-8").splitlines())
    return {line for line in lines if line and not line.startswith("#") and line.endswith(".h")}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*)$")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def src_fault(folder, kind, target):
    """The reason an include in src/<folder> breaks a rule, or None."""
    if kind == "<":
        if QT_HEADER.match(target) and folder not in QT_FOLDERS:
            return "Qt header outside qt/ and app/"
        return None
    top = target.split("/", 1)[0]
    if top == "server":
        return "the program's code includes the server" if folder != "app" else None
    if top not in RANKS:
        return None  # a file beside this one, or a generated header
    if folder == "base" and top not in BASE_MAY_INCLUDE:
        return "base/ may include only text/ and base/"
    if RANKS[top] > RANKS[folder]:
        return f"{top}/ is a layer above {folder}/"
    return None


def server_fault(kind, target, shared):
    if kind == "<":
        return "Qt header in the server" if QT_HEADER.match(target) else None
    top = target.split("/", 1)[0]
    if top == "server" or target in shared:
        return None
    if top in RANKS:
        return f"the server may not include {target}: it is not in {SHARED_LIST}"
    return None


def check(root):
    root = pathlib.Path(root)
    faults = []
    for path in sorted(root.glob("src/**/*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        folder = path.relative_to(root / "src").parts[0]
        if folder not in RANKS:
            faults.append(f"{path.relative_to(root)}: src/{folder}/ is not a known layer")
            continue
        for number, kind, target in includes(path):
            reason = src_fault(folder, kind, target)
            if reason:
                faults.append(f"{path.relative_to(root)}:{number}: {target}: {reason}")
    shared = shared_with_server(root)
    for path in sorted(root.glob("server/**/*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        for number, kind, target in includes(path):
            reason = server_fault(kind, target, shared)
            if reason:
                faults.append(f"{path.relative_to(root)}:{number}: {target}: {reason}")
    return faults


def self_test():
    planted = {
        "src/base/a.h": '#include "log/activity_log.h"\n',
        "src/net/b.cpp": '#include "garden/plot.h"\n',
        "src/garden/c.cpp": "#include <QString>\n",
        "src/handlers/d.cpp": "#include <QtCore/QObject>\n",
        "src/window/w.h": '#include "net/http_client.h"\n',
        "src/program/p.cpp": '#include "qt/main_window.h"\n',
        "src/gamedata/e.cpp": '#include "server/world.h"\n',
        "server/f.cpp": '#include "net/http_client.h"\n',
        "server/g.cpp": '#include "login/password_store.h"\n',
        "server/s.cpp": '#include "base/task_lanes.h"\n',
        "server/t.cpp": '#include "gamedata/friend_list.h"\n',
        "src/extra/h.cpp": "\n",
    }
    allowed = {
        "src/base/ok.h": '#include "text/text_ops.h"\n#include <string>\n',
        "src/garden/ok.cpp": '#include "gamedata/plant_catalogue.h"\n#include "garden/x.h"\n',
        "src/qt/ok.cpp": '#include <QWidget>\n#include "window/main_window_layout.h"\n',
        "src/app/ok.cpp": '#include "server/in_process_server.h"\n#include "qt/main_window.h"\n',
        "src/base/ok2.h": "\n",
        "src/shared_with_server.txt": "# shared\nbase/clock.cpp\nbase/clock.h\nlogin/password_digest.h\n",
        "server/ok.cpp": '#include "login/password_digest.h"\n#include "base/clock.h"\n',
    }
    with tempfile.TemporaryDirectory() as scratch:
        for name, text in {**planted, **allowed}.items():
            path = pathlib.Path(scratch, name)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        faults = check(scratch)
    found = {f.split(":", 1)[0] for f in faults}
    missed = sorted(set(planted) - found)
    wrongly = sorted(found - set(planted))
    for name in missed:
        print(f"self-test: the planted fault in {name} was not found")
    for name in wrongly:
        print(f"self-test: {name} was refused though it keeps the rules")
    if missed or wrongly:
        return 1
    print(f"self-test: all {len(planted)} planted faults found, {len(allowed)} good files passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layer rules (see tools/check_layers.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Checks that no include in src/ or server/ runs up a layer.

Layers of src/, lowest first (a folder may include its own layer and the ones below):

  0  text, resources       plain helpers and carried data
  1  base                  clock, lanes, session, the interfaces the core asks of a front end
  2  net, log, settings
  3  login, gamedata
  4  garden
  5  automation
  6  ui                    the window model
  7  gui                   every Qt widget
  8  app                   the entry points

base is stricter than its rank: it may include only text/ and itself. Qt headers may be
included in gui/ and app/ only. server/ stands beside the program: it may include itself
and the lower shared pieces (text, base, resources, gamedata, the password digest), never
the GUI, the HTTP client or the password store.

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
    "net": 2, "log": 2, "settings": 2,
    "login": 3, "gamedata": 3,
    "garden": 4,
    "automation": 5,
    "ui": 6,
    "gui": 7,
    "app": 8,
}
QT_FOLDERS = {"gui", "app"}
BASE_MAY_INCLUDE = {"text", "base"}
SERVER_MAY_INCLUDE_FOLDERS = {"server", "text", "base", "resources", "gamedata"}
SERVER_MAY_INCLUDE_FILES = {"login/password_digest.h"}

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
            return "Qt header outside gui/ and app/"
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


def server_fault(kind, target):
    if kind == "<":
        return "Qt header in the server" if QT_HEADER.match(target) else None
    top = target.split("/", 1)[0]
    if target in SERVER_MAY_INCLUDE_FILES or top in SERVER_MAY_INCLUDE_FOLDERS:
        return None
    if top in RANKS:
        return f"the server may not include {top}/"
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
    for path in sorted(root.glob("server/**/*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        for number, kind, target in includes(path):
            reason = server_fault(kind, target)
            if reason:
                faults.append(f"{path.relative_to(root)}:{number}: {target}: {reason}")
    return faults


def self_test():
    planted = {
        "src/base/a.h": '#include "log/activity_log.h"\n',
        "src/net/b.cpp": '#include "garden/plot.h"\n',
        "src/garden/c.cpp": "#include <QString>\n",
        "src/ui/d.cpp": "#include <QtCore/QObject>\n",
        "src/gamedata/e.cpp": '#include "server/world.h"\n',
        "server/f.cpp": '#include "net/http_client.h"\n',
        "server/g.cpp": '#include "login/password_store.h"\n',
        "src/extra/h.cpp": "\n",
    }
    allowed = {
        "src/base/ok.h": '#include "text/text_ops.h"\n#include <string>\n',
        "src/garden/ok.cpp": '#include "gamedata/plant_catalogue.h"\n#include "garden/x.h"\n',
        "src/gui/ok.cpp": '#include <QWidget>\n#include "ui/main_window_layout.h"\n',
        "src/app/ok.cpp": '#include "server/in_process_server.h"\n#include "gui/main_window.h"\n',
        "server/ok.cpp": '#include "login/password_digest.h"\n#include "gamedata/plant_catalogue.h"\n',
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

#!/usr/bin/env python3
"""Reads the outputs scripts/bench kept (one file per benchmark in FOLDER) and prints each
figure next to its goal: figure, value, goal, met or missed (missing when it was not
measured)."""

import re
import sys
from pathlib import Path


def find(folder, name, pattern):
    path = Path(folder) / name
    if not path.exists():
        return None
    match = re.search(pattern, path.read_text(encoding="utf-8", errors="replace"))
    return match.groups() if match else None


def main():
    folder = sys.argv[1]
    rows = []  # (figure, value text, goal text, met: True/False/None)
    # Figures measured before the window program left the web engine to a process of its own
    # and headless mode left Qt (Release, the 2-core machine): what each figure came from.
    before = {
        "headless RSS after 1000-friend sweep + 10 000 log lines": "61 MB",
        "CPU used by the login window (median)": "430 ms",
        "process start to login window (median)": "532 ms",
        "window program RSS after start-up (main window)": "156-160 MB",
        "window program RSS after the viewer opened and closed": "269-277 MB",
        "viewer processes left after its window closed": "2",
    }

    def add(figure, found, unit, goal_text, test, scale=1.0):
        if found is None:
            rows.append((figure, "-", goal_text, None))
            return
        value = float(found[0]) * scale
        rows.append((figure, f"{value:.2f} {unit}".strip(), goal_text, test(value)))

    speed = "bench_garden_sweep_speed.txt"
    for label, pattern in (("gardens/s, the program's garden fetch", r"garden fetch:\s+(\d+)"),
                           ("gardens/s, bare libcurl loop", r"one handle:\s+(\d+)"),
                           ("gardens/s, new connection per request", r"per request:\s+(\d+)")):
        found = find(folder, speed, pattern)
        rows.append((label + " (500 friends)", found[0] if found else "-", "reference", None
                     if found is None else "info"))
    add("garden fetch / bare libcurl", find(folder, speed, r"vs bare libcurl: ([\d.]+)"), "",
        ">= 0.9", lambda v: v >= 0.9)
    add("garden fetch / new connection per request",
        find(folder, speed, r"vs new connection per request: ([\d.]+)"), "", ">= 2",
        lambda v: v >= 2)
    add("longest GUI-thread gap, 500-friend sweep (offscreen)",
        find(folder, "bench_sweep_timing.txt", r"friend sweep .*?: ([\d.]+) ms"), "ms", "< 16 ms",
        lambda v: v < 16)
    add("steal lateness during a slow sweep, worst",
        find(folder, "bench_sweep_timing.txt", r"worst ([\d.]+) ms"), "ms", "< 1000 ms",
        lambda v: v < 1000)
    latency = "bench_sweep_over_latency.txt"
    for trip in ("30", "80"):
        for way, label in (("a", "new connection per request"), ("b", "read-ahead 1"),
                           ("c", "default read-ahead")):
            found = find(folder, latency, trip + r" ms \(" + way + r"\)[^\n]*?([\d.]+) s  requests\s+(\d+)"
                         r"[^\n]*steals\s+(\d+)")
            rows.append((f"500-friend sweep at {trip} ms round trip, ({way}) {label}",
                         f"{found[0]} s, {found[1]} req, {found[2]} steals" if found else "-",
                         "reference", "info" if found else None))
        add(f"sweep at {trip} ms: (c) / (a)", find(folder, latency, trip + r" ms: \(c\)/\(a\) ([\d.]+)"),
            "", "<= 0.25", lambda v: v <= 0.25)
        add(f"sweep at {trip} ms: (c) / (b)", find(folder, latency, trip + r" ms: .*?\(c\)/\(b\) ([\d.]+)"),
            "", "<= 0.5", lambda v: v <= 0.5)
        add(f"sweep at {trip} ms: (c) / floor (actions + gardens / 4 round trips)",
            find(folder, latency, trip + r" ms: .*?\(c\)/floor ([\d.]+)"), "", "<= 1.3",
            lambda v: v <= 1.3)
    add("own plot harvest after ripening during a slow sweep, worst of 10",
        find(folder, "bench_sweep_timing.txt", r"own worst (-?[\d.]+) ms"), "ms", "< 1000 ms",
        lambda v: v < 1000)
    add("idle CPU, main window visible",
        find(folder, "idle.txt", r"shown, banner still:\s+([\d.]+) %"), "% core", "< 1 %",
        lambda v: v < 1)
    add("idle CPU, main window minimised",
        find(folder, "idle.txt", r"minimised:\s+([\d.]+) %"), "% core", "< 0.2 %",
        lambda v: v < 0.2)
    add("headless RSS after 1000-friend sweep + 10 000 log lines",
        find(folder, "bench_memory_after_sweep.txt", r"log lines .*?: ([\d.]+) MB"), "MB",
        "< 20 MB", lambda v: v < 20)
    add("headless USS (smaps_rollup Private_*) after the sweep",
        find(folder, "bench_memory_after_sweep.txt", r"USS .*?: ([\d.]+) MB"), "MB",
        "< 15 MB", lambda v: v < 15)
    add("CPU used by the login window (median)",
        find(folder, "startup.txt", r"CPU used by then: .*?median (\d+) ms"), "ms", "< 200 ms",
        lambda v: v < 200)
    add("process start to login window (median)",
        find(folder, "startup.txt", r"login window: .*?median (\d+) ms"), "ms", "< 250 ms idle",
        lambda v: v < 250)
    add("window program RSS after start-up (main window)",
        find(folder, "viewer.txt", r"after start-up \(main window\): RSS ([\d.]+) MB"), "MB",
        "< 70 MB", lambda v: v < 70)
    add("window program RSS after the viewer opened and closed",
        find(folder, "viewer.txt", r"opened and closed: RSS ([\d.]+) MB"), "MB", "< 80 MB",
        lambda v: v < 80)
    add("viewer processes left after its window closed",
        find(folder, "viewer.txt", r"viewer processes left: (\d+)"), "", "0", lambda v: v == 0)
    add("viewer: 进入花园 to the garden drawn",
        find(folder, "viewer.txt", r"garden drawn after (\d+) ms"), "ms", "< 1500 ms",
        lambda v: v < 1500)

    probe = "server_probe.txt"
    add("server: game call during 64 slow bodies (kept-alive)",
        find(folder, probe, r"a game call on a kept-alive: worst ([\d.]+) ms"), "ms", "< 100 ms",
        lambda v: v < 100)
    add("server: game call during 64 slow bodies (new connection)",
        find(folder, probe, r"a game call on a new connection: worst ([\d.]+) ms"), "ms",
        "< 100 ms", lambda v: v < 100)
    add("server: new client's first answer past 2000 idle sockets",
        find(folder, probe, r"first answer: worst ([\d.]+) ms"), "ms", "< 1000 ms",
        lambda v: v < 1000)
    found = find(folder, probe, r"load: .*?(\d+) calls/s")
    rows.append(("server: game calls/s, 200 clients for 20 s", found[0] if found else "-",
                 "reference", "info" if found else None))
    found = find(folder, probe, r"load: .*? p99 (\d+) ms")
    rows.append(("server: p99 latency, 200 clients", f"{found[0]} ms" if found else "-",
                 "reference", "info" if found else None))
    add("server: errors among those calls", find(folder, probe, r"load: .*? errors (\d+)"), "",
        "0", lambda v: v == 0)
    add("server: peak RSS, 40 x 8 MiB bodies", find(folder, probe, r"peak ([\d.]+) MB"), "MB",
        "< 50 MB", lambda v: v < 50)
    add("server: RSS after the bodies settled", find(folder, probe, r"s later ([\d.]+) MB"),
        "MB", "< 30 MB", lambda v: v < 30)
    found = find(folder, probe, r"kill: 10 kills .*?: (integrity ok, every balance matches|\d+ faults)")
    killed_ok = found is not None and found[0].startswith("integrity ok")
    rows.append(("server: kill -9 x10 under load, integrity and balances",
                 "-" if found is None else ("ok" if killed_ok else found[0]), "ok",
                 None if found is None else killed_ok))
    found = find(folder, probe, r"(?s)(figure .*)")
    if found is not None:
        missed = found[0].count("MISSED")
        rows.append(("server: probe goals missed (bench/server_probe.py)", str(missed), "0",
                     missed == 0))

    width = max(len(r[0]) for r in rows)
    print()
    print(f"{'figure':{width}}  {'before':>10}  {'value':>14}  {'goal':>13}  result")
    for figure, value, goal, met in rows:
        result = {True: "met", False: "MISSED", None: "not measured", "info": ""}[met]
        print(f"{figure:{width}}  {before.get(figure, ''):>10}  {value:>14}  {goal:>13}  {result}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

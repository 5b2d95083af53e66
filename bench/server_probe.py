#!/usr/bin/env python3
"""Probes floravin-server with hostile and heavy clients, on loopback only, and prints
figures. Each probe starts its own server (a fresh in-memory world unless it needs a file),
is bounded in connections and time, and stops by itself.

  bench/server_probe.py [PROBE ...] [--server PATH] [--settle S] [--rounds N]

Probes (all of them when none is named):
  load          200 clients, each signed in on its own kept-alive connection, make game calls
                for 20 s: calls per second, latency p50/p99/max, errors
  slow-bodies   64 connections send request bodies a byte every two seconds; a signed-in
                player's game call (kept-alive and on a new connection) is timed meanwhile
  idle          2000 idle connections from 127.0.0.2, reopened as soon as the server closes
                one; a new client's first answer is timed meanwhile
  big-bodies    40 concurrent 8 MiB chunked bodies, a few rounds: the server's peak RSS, and
                its RSS after a pause (--settle, default 60 s)
  code-flood    10 000 verification pictures fetched from 127.0.0.2; then a user at 127.0.0.1
                logs in with the code of the picture fetched before the flood
  password      wrong passwords for an account from a stranger's address; the owner then
                logs in from another address; then wrong passwords from many addresses
  strict-heads  malformed request heads: each must get one 400 (or 431) and a closed
                connection
  kill          20 clients buy and sell as fast as they can while the server is killed with
                SIGKILL, ten times: the world file's integrity and every account's gold,
                goods and seeds against the changes the server acknowledged

The server is build/bin/floravin-server unless --server or FLORAVIN_SERVER names another
(an older build, for a before/after comparison). Exit status 0 when every probe met its goal.
"""

import argparse
import asyncio
import hashlib
import multiprocessing
import os
import random
import re
import resource
import select
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LOOPBACK = "127.0.0.1"
STRANGER = "127.0.0.2"  # a second loopback address: another client as the server sees it
CODE = "ABCD"
SUCCESS = "操作成功".encode("gbk")
PROFILE = "/cgi-bin/rosary0909_get_init_first_self"
OWN_GARDEN = "/cgi-bin/rosary0908_get_plant_info_self"


def login_secret(password):
    data = password.encode("latin-1")
    for _ in range(3):
        data = hashlib.md5(data).digest()
    return data.hex().upper()


def login_digest(password, code):
    return hashlib.md5((login_secret(password) + code.upper()).encode()).hexdigest().upper()


# --- The server under probe

class Server:
    def __init__(self, binary, extra=(), world=None):
        args = [binary, "--listen", f"{LOOPBACK}:0", "--register-on-login", "--fixed-code", CODE]
        if world:
            args += ["--world", str(world)]
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen(args + list(extra), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=self.stderr)
        line = self.process.stdout.readline().decode()
        match = re.search(r":(\d+)\s*$", line)
        if not match:
            self.process.kill()
            raise SystemExit(f"probe: the server did not start: {line!r}")
        self.port = int(match.group(1))
        self.pid = self.process.pid

    def status_kb(self, field):
        try:
            with open(f"/proc/{self.pid}/status", encoding="ascii") as status:
                for line in status:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


# --- A small HTTP/1.1 client on blocking sockets

def connect(port, source=LOOPBACK, timeout=30.0):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    sock.settimeout(timeout)
    sock.bind((source, 0))
    sock.connect((LOOPBACK, port))
    return sock


def request_bytes(method, path, body=b"", cookie="", form=True):
    head = f"{method} {path} HTTP/1.1\r\nHost: {LOOPBACK}\r\n"
    if cookie:
        head += f"Cookie: {cookie}\r\n"
    if method == "POST":
        if form:
            head += "Content-Type: application/x-www-form-urlencoded\r\n"
        head += f"Content-Length: {len(body)}\r\n"
    return head.encode() + b"\r\n" + body


def read_answer(sock):
    """(status, [(name, value)], body) of one answer; None when the connection ended first."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:]
               if ":" in line]
    length = next((int(v) for k, v in headers if k.lower() == "content-length"), 0)
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        rest += chunk
    return status, headers, rest[:length]


def exchange(sock, method, path, body=b"", cookie=""):
    sock.sendall(request_bytes(method, path, body, cookie))
    return read_answer(sock)


def cookie_values(headers):
    values = {}
    for name, value in headers:
        if name.lower() == "set-cookie":
            pair = value.split(";", 1)[0]
            if "=" in pair:
                key, val = pair.split("=", 1)
                values[key.strip()] = val.strip()
    return values


def fetch_picture(sock):
    answer = exchange(sock, "GET", "/getimage")
    return cookie_values(answer[1]).get("verifysession", "") if answer else ""


def try_login(sock, number, password, token):
    body = f"u={number}&p={login_digest(password, CODE)}&verifycode={CODE}".encode()
    answer = exchange(sock, "POST", "/login", body, f"verifysession={token}")
    if answer is None:
        return None, ""
    text = answer[2].decode("utf-8", "replace")
    cookies = cookie_values(answer[1])
    cookie = f"uin={cookies['uin']}; skey={cookies['skey']}" if "skey" in cookies else ""
    return text, cookie


def sign_in(port, number, password="probe", source=LOOPBACK):
    """A kept-alive connection and the login cookie of a new (or known) player."""
    sock = connect(port, source)
    text, cookie = try_login(sock, number, password, fetch_picture(sock))
    if not cookie:
        raise SystemExit(f"probe: {number} could not log in: {text!r}")
    return sock, cookie


def game_call(sock, cookie, path=PROFILE):
    answer = exchange(sock, "POST", path, b"gprand=0.5", cookie)
    return answer is not None and answer[0] == 200 and SUCCESS in answer[2]


def raise_file_limit(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0] >= wanted


def ms(seconds):
    return f"{seconds * 1000:.0f} ms"


# --- Probes. Each returns a list of (figure, value text, goal text, met).

def probe_load(binary, args):
    clients, seconds = 200, 20
    with Server(binary) as server:
        cookies = [sign_in(server.port, 30000 + i)[1] for i in range(clients)]
        processes = 2
        pipes, workers = [], []
        start_at = time.time() + 1.0
        for p in range(processes):
            receive, send = multiprocessing.Pipe(duplex=False)
            mine = cookies[p::processes]
            worker = multiprocessing.Process(target=load_worker,
                                             args=(server.port, mine, start_at, seconds, send))
            worker.start()
            pipes.append(receive)
            workers.append(worker)
        latencies, errors = [], 0
        for receive in pipes:
            got, failed = receive.recv()
            latencies += got
            errors += failed
        for worker in workers:
            worker.join()
    latencies.sort()
    count = len(latencies)
    rate = count / seconds
    p50 = latencies[count // 2] if count else 0
    p99 = latencies[min(count - 1, int(count * 0.99))] if count else 0
    worst = latencies[-1] if count else 0
    print(f"load: {clients} clients for {seconds} s: {count} calls, {rate:.0f} calls/s, "
          f"p50 {ms(p50)}, p99 {ms(p99)}, max {ms(worst)}, errors {errors}")
    return [("load: calls/s, 200 clients", f"{rate:.0f}", "reference", None),
            ("load: p99 latency, 200 clients", ms(p99), "reference", None),
            ("load: errors, 200 clients", str(errors), "0", errors == 0)]


def load_worker(port, cookies, start_at, seconds, send):
    latencies, errors = asyncio.run(load_clients(port, cookies, start_at, seconds))
    send.send((latencies, errors))


async def load_clients(port, cookies, start_at, seconds):
    latencies, errors = [], [0]

    async def client(index, cookie):
        reader, writer = await asyncio.open_connection(LOOPBACK, port)
        await asyncio.sleep(max(0.0, start_at - time.time()))
        end = start_at + seconds
        paths = (PROFILE, OWN_GARDEN)
        turn = index
        while time.time() < end:
            path = paths[turn % 2]
            turn += 1
            began = time.monotonic()
            try:
                writer.write(request_bytes("POST", path, b"gprand=0.5", cookie))
                status_line = await asyncio.wait_for(reader.readline(), 30)
                length, ok = 0, status_line.startswith(b"HTTP/1.1 200")
                while True:
                    line = await reader.readline()
                    if line in (b"\r\n", b""):
                        break
                    if line.lower().startswith(b"content-length:"):
                        length = int(line.split(b":", 1)[1])
                body = await reader.readexactly(length)
                if ok and SUCCESS in body:
                    latencies.append(time.monotonic() - began)
                else:
                    errors[0] += 1
            except (OSError, asyncio.IncompleteReadError, asyncio.TimeoutError, ValueError):
                errors[0] += 1
                writer.close()
                reader, writer = await asyncio.open_connection(LOOPBACK, port)
        writer.close()

    await asyncio.gather(*(client(i, c) for i, c in enumerate(cookies)))
    return latencies, errors[0]


def timed_call(make_sock, cookie, limit):
    began = time.monotonic()
    try:
        sock = make_sock()
        sock.settimeout(limit)
        ok = game_call(sock, cookie)
        return sock, (time.monotonic() - began if ok else None)
    except OSError:
        return None, None


def probe_slow_bodies(binary, args):
    attackers, limit = 64, 20.0
    with Server(binary) as server:
        player, cookie = sign_in(server.port, 20001)
        game_call(player, cookie)
        slow = []
        for _ in range(attackers):
            sock = connect(server.port, STRANGER)
            sock.sendall(b"POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                         b"application/x-www-form-urlencoded\r\nContent-Length: 4096\r\n\r\nu=1")
            slow.append(sock)
        stop = threading.Event()

        def trickle():
            while not stop.wait(2.0):
                for sock in slow:
                    try:
                        sock.send(b"1")
                    except OSError:
                        pass

        trickler = threading.Thread(target=trickle)
        trickler.start()
        time.sleep(1.0)
        kept, fresh = [], []
        try:
            for _ in range(5):
                began = time.monotonic()
                player.settimeout(limit)
                try:
                    kept.append(time.monotonic() - began if game_call(player, cookie) else None)
                except OSError:
                    kept.append(None)
                    player = connect(server.port)
                new, took = timed_call(lambda: connect(server.port), cookie, limit)
                fresh.append(took)
                if new:
                    new.close()
                time.sleep(0.3)
        finally:
            stop.set()
            trickler.join()
            for sock in slow:
                sock.close()
            player.close()

    def worst(values):
        return None if any(v is None for v in values) else max(values)

    rows = []
    for label, values in (("kept-alive", kept), ("new connection", fresh)):
        value = worst(values)
        text = f"> {limit:.0f} s (no answer)" if value is None else ms(value)
        print(f"slow bodies: {attackers} slow bodies, a game call on a {label}: worst {text}")
        rows.append((f"slow bodies x{attackers}: game call, {label}", text, "< 100 ms",
                     value is not None and value < 0.1))
    return rows


def probe_idle(binary, args):
    idle, limit, seconds = 2000, 25.0, 8.0
    if not raise_file_limit(idle + 300):
        print("idle: too few file descriptors for 2000 sockets")
        return [("idle x2000: new client's first answer", "-", "< 1 s", None)]
    with Server(binary) as server:
        held = []
        for _ in range(idle):
            try:
                held.append(connect(server.port, STRANGER, 5))
            except OSError:
                break
        stop = threading.Event()
        reopened = [0]

        def refresh():
            # Reopens every connection the server closed, at most every 100 ms.
            while not stop.wait(0.1):
                readable, _, _ = select.select(held, [], [], 0) if len(held) < 1000 else \
                    (poll_readable(held), None, None)
                for sock in readable:
                    held.remove(sock)
                    sock.close()
                    try:
                        held.append(connect(server.port, STRANGER, 5))
                        reopened[0] += 1
                    except OSError:
                        pass

        refresher = threading.Thread(target=refresh)
        refresher.start()
        time.sleep(0.5)
        cookie_sock, cookie = None, ""
        firsts = []
        try:
            began_all = time.monotonic()
            while time.monotonic() - began_all < seconds and len(firsts) < 5:
                began = time.monotonic()
                try:
                    sock = connect(server.port, LOOPBACK, limit)
                    answer = exchange(sock, "GET", "/getimage")
                    firsts.append(time.monotonic() - began if answer else None)
                    sock.close()
                except OSError:
                    firsts.append(None)
                time.sleep(1.0)
        finally:
            stop.set()
            refresher.join()
            for sock in held:
                sock.close()
    value = None if any(v is None for v in firsts) or not firsts else max(firsts)
    text = f"> {limit:.0f} s (no answer)" if value is None else ms(value)
    print(f"idle: {idle} idle sockets ({reopened[0]} reopened): a new client's first answer: "
          f"worst {text} of {len(firsts)}")
    return [("idle x2000: new client's first answer", text, "< 1 s",
             value is not None and value < 1.0)]


def poll_readable(socks):
    poller = select.poll()
    by_fd = {}
    for sock in socks:
        poller.register(sock, select.POLLIN)
        by_fd[sock.fileno()] = sock
    return [by_fd[fd] for fd, _ in poller.poll(0)]


def probe_big_bodies(binary, args):
    senders, body, rounds = 40, 8 * 1024 * 1024, args.rounds
    with Server(binary) as server:
        base = server.status_kb("VmRSS")
        chunk = b"10000\r\n" + b"x" * 0x10000 + b"\r\n"

        def send_one():
            try:
                sock = connect(server.port, STRANGER, 20)
                sock.sendall(b"POST /cgi-bin/rosary0904_hoe HTTP/1.1\r\nHost: x\r\n"
                             b"Transfer-Encoding: chunked\r\n\r\n")
                sent = 0
                while sent < body:
                    sock.sendall(chunk)
                    sent += 0x10000
                sock.sendall(b"0\r\n\r\n")
                sock.recv(4096)
                sock.close()
            except OSError:
                pass

        for _ in range(rounds):
            threads = [threading.Thread(target=send_one) for _ in range(senders)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        peak = server.status_kb("VmHWM")
        after_round = server.status_kb("VmRSS")
        time.sleep(args.settle)
        settled = server.status_kb("VmRSS")
    mb = lambda kb: kb / 1024.0  # noqa: E731
    print(f"big bodies: {senders} x 8 MiB chunked, {rounds} rounds: RSS at start "
          f"{mb(base):.1f} MB, peak {mb(peak):.1f} MB, right after {mb(after_round):.1f} MB, "
          f"{args.settle:.0f} s later {mb(settled):.1f} MB")
    return [("big bodies 40 x 8 MiB: peak RSS", f"{mb(peak):.1f} MB", "< 50 MB", mb(peak) < 50),
            (f"big bodies: RSS {args.settle:.0f} s after", f"{mb(settled):.1f} MB", "< 30 MB",
             mb(settled) < 30)]


def probe_code_flood(binary, args):
    pictures = 10000
    with Server(binary) as server:
        user = connect(server.port)
        token = fetch_picture(user)
        began = time.monotonic()

        def flood(count):
            sock = connect(server.port, STRANGER)
            for _ in range(count):
                if not exchange(sock, "GET", "/getimage"):
                    sock.close()
                    sock = connect(server.port, STRANGER)
            sock.close()

        threads = [threading.Thread(target=flood, args=(pictures // 4,)) for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        took = time.monotonic() - began
        text, cookie = try_login(user, 20001, "probe", token)
        user.close()
    ok = bool(cookie)
    print(f"code flood: {pictures} pictures from {STRANGER} in {took:.1f} s; the user's login: "
          f"{'logged in' if ok else repr(text[-60:] if text else text)}")
    return [("code flood: a user's code survives 10 000 pictures", "yes" if ok else "no", "yes",
             ok)]


def probe_password(binary, args):
    owner, password = 20002, "owner-rose"
    with Server(binary, ["--add-account", str(owner), password, "花主"]) as server:
        stranger = connect(server.port, STRANGER)
        for _ in range(10):
            try_login(stranger, owner, "wrong", fetch_picture(stranger))
        stranger.close()
        sock = connect(server.port)
        text, cookie = try_login(sock, owner, password, fetch_picture(sock))
        sock.close()
        owner_ok = bool(cookie)
        # Then wrong passwords from many addresses against the same account.
        for i in range(20):
            many = connect(server.port, f"127.0.1.{i + 1}")
            for _ in range(3):
                try_login(many, owner, "wrong", fetch_picture(many))
            many.close()
        sock = connect(server.port)
        text2, cookie2 = try_login(sock, owner, password, fetch_picture(sock))
        sock.close()
        slowed = not cookie2
    print(f"password: after 10 wrong passwords from {STRANGER} the owner "
          f"{'logs in' if owner_ok else 'is refused: ' + repr(text[-40:])}; after 60 from 20 "
          f"addresses the account is {'slowed' if slowed else 'not slowed'}")
    return [("password: the owner logs in past a stranger's guesses",
             "yes" if owner_ok else "no", "yes", owner_ok),
            ("password: many addresses' guesses slow the account", "yes" if slowed else "no",
             "yes", slowed)]


STRICT_CASES = [
    ("two different Content-Length",
     b"POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 40\r\n\r\n"
     b"u=1&pGET / HTTP/1.1\r\nHost: x\r\n\r\n", (400,)),
    ("Content-Length with chunked",
     b"POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n"
     b"\r\n0\r\n\r\n", (400,)),
    ("chunked, then Content-Length",
     b"POST /login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n"
     b"\r\n0\r\n\r\n", (400,)),
    ("NUL in a header", b"GET / HTTP/1.1\r\nHost: x\r\nX-A: a\x00b\r\n\r\n", (400,)),
    ("bare CR in a header", b"GET / HTTP/1.1\r\nHost: x\r\nX-A: a\rb\r\n\r\n", (400,)),
    ("60 KB of bare CRLF", b"\r\n" * 30000 + b"GET / HTTP/1.1\r\nHost: x\r\n\r\n", (400,)),
    ("over-long header line", b"GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + b"a" * 100000 +
     b"\r\n\r\n", (431, 400)),
    ("over-long request line", b"GET /" + b"a" * 100000 + b" HTTP/1.1\r\nHost: x\r\n\r\n",
     (431, 400, 414)),
]


def probe_strict_heads(binary, args):
    rows = []
    with Server(binary) as server:
        for name, request, wanted in STRICT_CASES:
            sock = connect(server.port, timeout=5)
            try:
                sock.sendall(request)
            except OSError:
                pass
            answer = b""
            try:
                while True:
                    chunk = sock.recv(65536)
                    if not chunk:
                        break
                    answer += chunk
                closed = True
            except OSError:
                closed = False
            sock.close()
            statuses = [int(s) for s in re.findall(rb"HTTP/1\.[01] (\d{3}) ", answer)]
            ok = closed and len(statuses) == 1 and statuses[0] in wanted
            text = (f"{len(statuses)} answers {statuses[:3]}{'...' if len(statuses) > 3 else ''}"
                    f"{', closed' if closed else ', left open'}")
            print(f"strict heads: {name}: {text}")
            rows.append((f"strict heads: {name}", text, f"one {wanted[0]}, closed", ok))
    return rows


def probe_kill(binary, args):
    clients, rounds = 20, 10
    seed_price, sell_price, start_gold, start_goods = 36, 6, 1_000_000, 100_000
    with tempfile.TemporaryDirectory(prefix="floravin-probe-") as folder:
        return kill_rounds(binary, Path(folder) / "world.sqlite", clients, rounds, seed_price,
                           sell_price, start_gold, start_goods)


def kill_rounds(binary, world, clients, rounds, seed_price, sell_price, start_gold, start_goods):
    numbers = [40000 + i for i in range(clients)]
    founding = []
    for number in numbers:
        founding += ["--add-account", str(number), "probe", "花匠"]
    with Server(binary, founding, world):
        pass
    db = sqlite3.connect(str(world), timeout=10)
    for number in numbers:
        db.execute("UPDATE accounts SET rosemoney = ? WHERE uin = ?", (start_gold, number))
        db.execute("INSERT INTO warehouse (uin, plant_id, count) VALUES (?, 216, ?) "
                   "ON CONFLICT (uin, plant_id) DO UPDATE SET count = excluded.count",
                   (number, start_goods))
        db.execute("DELETE FROM seed_package WHERE uin = ? AND seed_id = 116", (number,))
    db.commit()
    db.close()
    acked = {n: {"sold": 0, "bought": 0} for n in numbers}
    failures, total = [], 0
    rng = random.Random(20240501)
    cookies = {}
    for round_no in range(rounds):
        server = Server(binary, (), world)
        if not cookies:
            for number in numbers:
                sock, cookie = sign_in(server.port, number, "probe")
                sock.close()
                cookies[number] = cookie
        stop = threading.Event()
        under_way = {}

        def client(number):
            nonlocal total
            try:
                sock = connect(server.port, timeout=10)
            except OSError:
                return
            turn = 0
            while not stop.is_set():
                sell = turn % 2 == 0
                turn += 1
                path = "/cgi-bin/rosary0907_sale_vegetable" if sell else \
                    "/cgi-bin/rosary0908_rosemoney_buy_seed"
                body = b"position=1&count=1&type=216&benew0908=1" if sell else \
                    b"benew0908=1&type=116&count=1"
                under_way[number] = "sold" if sell else "bought"
                try:
                    answer = exchange(sock, "POST", path, body, cookies[number])
                except OSError:
                    answer = None
                if answer is None or SUCCESS not in answer[2]:
                    if not stop.is_set():
                        failures.append(f"round {round_no}: {number} refused: {answer!r:.80}")
                    return
                del under_way[number]
                acked[number]["sold" if sell else "bought"] += 1
                total += 1
            sock.close()

        threads = [threading.Thread(target=client, args=(n,)) for n in numbers]
        for thread in threads:
            thread.start()
        time.sleep(0.3 + rng.random() * 0.7)
        stop.set()
        server.kill()
        for thread in threads:
            thread.join()
        db = sqlite3.connect(str(world), timeout=10)
        integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
        if integrity != "ok":
            failures.append(f"round {round_no}: integrity {integrity}")
        for number in numbers:
            gold = db.execute("SELECT rosemoney FROM accounts WHERE uin = ?", (number,)).fetchone()[0]
            goods = (db.execute("SELECT count FROM warehouse WHERE uin = ? AND plant_id = 216",
                                (number,)).fetchone() or (0,))[0]
            seeds = (db.execute("SELECT count FROM seed_package WHERE uin = ? AND seed_id = 116",
                                (number,)).fetchone() or (0,))[0]
            sold, bought = start_goods - goods, seeds
            mine = acked[number]
            pending = under_way.get(number)
            if gold != start_gold + sold * sell_price - bought * seed_price:
                failures.append(f"round {round_no}: {number}: gold {gold} does not match "
                                f"{sold} sold and {bought} bought")
            for kind, held in (("sold", sold), ("bought", bought)):
                extra = held - mine[kind]
                if extra < 0 or extra > (1 if pending == kind else 0):
                    failures.append(f"round {round_no}: {number}: {held} {kind}, "
                                    f"{mine[kind]} acknowledged")
                mine[kind] = held
        db.close()
    ok = not failures
    for line in failures[:10]:
        print(f"kill: {line}")
    print(f"kill: {rounds} kills under {clients} clients, {total} acknowledged changes: "
          f"{'integrity ok, every balance matches' if ok else f'{len(failures)} faults'}")
    return [("kill -9 x10 under load: integrity and balances", "ok" if ok else "FAULTS", "ok", ok)]


PROBES = {
    "load": probe_load,
    "slow-bodies": probe_slow_bodies,
    "idle": probe_idle,
    "big-bodies": probe_big_bodies,
    "code-flood": probe_code_flood,
    "password": probe_password,
    "strict-heads": probe_strict_heads,
    "kill": probe_kill,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("probes", nargs="*", metavar="PROBE", help=", ".join(PROBES))
    parser.add_argument("--server", default=os.environ.get(
        "FLORAVIN_SERVER", str(ROOT / "build" / "bin" / "floravin-server")))
    parser.add_argument("--settle", type=float, default=60.0,
                        help="seconds big-bodies waits before its last RSS reading")
    parser.add_argument("--rounds", type=int, default=3, help="rounds of big-bodies")
    args = parser.parse_args()
    if not Path(args.server).exists():
        print(f"probe: no server at {args.server} (scripts/bench builds it)", file=sys.stderr)
        return 2
    unknown = [name for name in args.probes if name not in PROBES]
    if unknown:
        parser.error(f"unknown probe {unknown[0]} (probes: {', '.join(PROBES)})")
    rows = []
    for name in args.probes or list(PROBES):
        rows += PROBES[name](args.server, args)
    width = max(len(r[0]) for r in rows)
    print()
    print(f"{'figure':{width}}  {'value':>26}  {'goal':>16}  result")
    for figure, value, goal, met in rows:
        result = {True: "met", False: "MISSED", None: ""}[met]
        print(f"{figure:{width}}  {value:>26}  {goal:>16}  {result}")
    return 0 if all(met is not False for *_, met in rows) else 1


if __name__ == "__main__":
    sys.exit(main())

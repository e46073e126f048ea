"""What the board's tests share: a board started in a folder of its own on a
free port, a real PostgreSQL started the same way, plain HTTP to them, and
records as the game writes them."""
import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(what, ready, seconds=60):
    """Waits for something that must happen; a bound only against a hang."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if ready():
            return
        time.sleep(0.05)
    fail("gave up waiting for " + what)


class Board:
    """A board process; its output lines kept for messages."""

    def __init__(self, program, database, *options, env=None):
        self.program, self.database, self.options = program, database, list(options)
        self.env = dict(os.environ, **(env or {}))
        self.process = None
        self.start()

    def start(self):
        self.port = free_port()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [self.program, "--listen", f"127.0.0.1:{self.port}", "--db", self.database] + self.options,
            stdout=self.log, stderr=subprocess.STDOUT, env=self.env)
        wait_until("the board on port %d" % self.port, self.answers)

    def answers(self):
        if self.process.poll() is not None:
            fail("the board ended (status %d): %s" % (self.process.returncode, self.output()))
        try:
            return self.get("/healthz")[0] in (200, 503)
        except OSError:
            return False

    def output(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def request(self, method, path, body=None, headers=None, timeout=120):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            data = response.read()
            return response.status, {k.lower(): v for k, v in response.getheaders()}, data
        finally:
            connection.close()

    def get(self, path, headers=None):
        status, head, data = self.request("GET", path, headers=headers)
        return status, head, data

    def json(self, path):
        status, head, data = self.get(path)
        check(status == 200, f"GET {path}: {status} {data[:300]!r}")
        return json.loads(data)

    def post(self, run, name=None, headers=None):
        body = {"run": run} if name is None else {"run": run, "name": name}
        status, head, data = self.request(
            "POST", "/api/runs", json.dumps(body).encode(),
            dict({"Content-Type": "application/json"}, **(headers or {})))
        return status, head, (json.loads(data) if data.strip() else None)

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.kill()
                fail("the board did not stop on SIGTERM")
            check(self.process.returncode == 0,
                  "the board stopped with status %d: %s" % (self.process.returncode, self.output()))


def record(seed, events, end):
    """A record as the game writes one: the seed line, the events, the end."""
    lines = [f"# replay: --seed {seed}"] + [f"{t} {what} {key}" for t, what, key in events]
    return "\n".join(lines + [f"{end} end"]) + "\n"


def flight(seed, ticks, rhythm=7, games=1, jump=0):
    """A run of `games` games: Space starts each, the up arrow held and let go
    by turns (and Space tapped every `jump` ticks, to collect bubbles); Esc
    ends each but the last."""
    events, t = [], 1
    for game in range(games):
        events += [(t, "down", "space"), (t + 1, "up", "space")]
        t += 2
        stop = t + ticks
        up = False
        while t < stop:
            up = not up
            events.append((t, "down" if up else "up", "up"))
            step = rhythm + (t * seed) % 5
            if jump and (t // jump) != ((t + step) // jump):
                events += [(t + 1, "down", "space"), (t + 2, "up", "space")]
            t += step
        if up:
            events.append((t, "up", "up"))
            t += 1
        if game + 1 < games:
            events += [(t, "down", "esc"), (t + 1, "up", "esc")]
            t += 3
    return record(seed, events, t + 1)


class Postgres:
    """A PostgreSQL 15 of its own in a temporary folder, run by an
    unprivileged user (the one running the test, or nobody under root)."""

    def __init__(self, folder):
        bin_dir = "/usr/lib/postgresql/15/bin"
        self.bin = bin_dir
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.port = free_port()
        self.user = []
        if os.geteuid() == 0:
            self.user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"]
            os.chmod(folder, 0o755)
            nobody = pwd.getpwnam("nobody")
            os.chown(folder, nobody.pw_uid, nobody.pw_gid)
        self.run("initdb", "-D", self.data, "-U", "board", "--auth=trust", "-E", "UTF8",
                 "--no-sync")
        self.run("pg_ctl", "-D", self.data, "-l", os.path.join(folder, "log"), "-w", "-o",
                 f"-k {folder} -p {self.port} -c listen_addresses='' -c fsync=off", "start")
        self.url = f"postgresql://board@/postgres?host={folder}&port={self.port}"

    def run(self, program, *arguments, check_status=True):
        result = subprocess.run(self.user + [os.path.join(self.bin, program)] + list(arguments),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd="/",
                                env=dict(os.environ, LC_ALL="C.UTF-8"))
        if check_status and result.returncode != 0:
            fail(f"{program} {' '.join(arguments)}: {result.stdout.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    def psql(self, sql):
        return subprocess.run(
            ["psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h", self.folder, "-p",
             str(self.port), "-U", "board", "postgres", "-c", sql],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=True).stdout.decode().strip()

    def holding(self, sql, seconds):
        """A session that runs `sql` in a transaction and holds it `seconds`."""
        script = f"BEGIN; {sql}; SELECT pg_sleep({seconds}); COMMIT;"
        return subprocess.Popen(
            ["psql", "-X", "-q", "-h", self.folder, "-p", str(self.port), "-U", "board",
             "postgres", "-c", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop", check_status=False)


class Backend:
    """The database a test runs on: `sqlite` (a file in the folder) or
    `postgres` (a server of its own)."""

    def __init__(self, kind):
        self.kind = kind
        self.folder = tempfile.mkdtemp(prefix="hekira-board.")
        self.postgres = None
        if kind == "postgres":
            if not os.path.exists("/usr/lib/postgresql/15/bin/initdb"):
                fail("no PostgreSQL 15 (scripts/install-deps test installs postgresql-15)")
            self.postgres = Postgres(self.folder)
            self.database = self.postgres.url
        else:
            self.database = os.path.join(self.folder, "board.sqlite3")

    def close(self):
        if self.postgres:
            self.postgres.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def count(self):
        if self.postgres:
            return int(self.postgres.psql("SELECT COUNT(*) FROM entries"))
        import sqlite3
        with sqlite3.connect(self.database) as db:
            return db.execute("SELECT COUNT(*) FROM entries").fetchone()[0]


def games_of_trace(lines):
    """Each game of a run as the replay tool's trace shows it: from the
    title's Space to the next title, its distance the position label's."""
    games, game, stale = [], None, None
    for line in lines[1:]:
        tick = json.loads(line)
        if tick.get("ended") and "scene" not in tick:
            break
        if game is None:
            if tick["scene"] != 0:
                game, stale, counted = {"distance": 0, "score": 0, "goal": False}, tick["position"], False
            continue
        if tick["scene"] == 0:
            games.append(game)
            game = None
            continue
        counted = counted or tick["position"] != stale
        if counted:
            game["distance"] = int(tick["position"].removesuffix("cm"))
        game["score"] = int(tick["score"])
        game["goal"] = game["goal"] or tick["scene"] == 3
    if game is not None:
        games.append(game)
    return games


def replayed(replay, link):
    """The ticks and games of a run (a link or a record's file) by the replay tool."""
    trace = subprocess.run([replay, "--keys", link, "--trace", "-"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, check=True).stdout.decode().splitlines()
    return len(trace) - 1, games_of_trace(trace)

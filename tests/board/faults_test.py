"""Faults: the board killed in the middle of a burst of posts and started
again; the disk full; the database locked by another process for a while;
on PostgreSQL, two boards on one database."""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import threading
import time

from board import Backend, Board, Postgres, check, fail, flight, record, wait_until

board_program, kind = sys.argv[1:3]


def burst_then_kill(board, backend):
    """Posts from many clients at once, the board killed while they go on:
    every run answered 201 is there after a restart, and every stored entry whole."""
    answered = []
    stop = threading.Event()

    def poster(k):
        for i in range(1000):
            if stop.is_set():
                return
            run = flight(1000 + k * 1000 + i, 40 + i % 7)
            try:
                status, _, entry = board.post(run, f"p{k}")
            except OSError:
                return  # the board is gone
            if status == 201:
                answered.append(entry)

    threads = [threading.Thread(target=poster, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    wait_until("some posts", lambda: len(answered) >= 40)
    board.kill()
    stop.set()
    for t in threads:
        t.join()
    board.start()
    for entry in answered:
        got = board.json("/api/runs/" + entry["id"])
        got.pop("rank"), entry.pop("rank")
        check(got == entry, f"a run answered 201 differs after the crash: {got} != {entry}")
    stored = backend.count()
    check(stored >= len(answered), f"{stored} stored, fewer than the {len(answered)} answered 201")
    whole = ("SELECT COUNT(*) FROM entries WHERE games NOT LIKE '[[%]]' OR link NOT LIKE 'http%#run=%'"
             " OR length(id) != 32")
    if kind == "sqlite":
        import sqlite3
        with sqlite3.connect(backend.database) as db:
            check(db.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "the file is damaged")
            broken = db.execute(whole).fetchone()[0]
    else:
        broken = int(backend.postgres.psql(whole))
    check(broken == 0, f"{broken} entries half written")
    return len(answered)


def locked(board, backend):
    """Another process holds the database's write lock: a post waits and
    succeeds once it is let go, or gets 503 when it is held too long."""
    def post_while_held(seconds, seed):
        if kind == "sqlite":
            holder = subprocess.Popen(
                [sys.executable, "-c",
                 "import sqlite3, sys, time\n"
                 "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                 "db.execute('BEGIN EXCLUSIVE')\n"
                 "print('held', flush=True)\n"
                 "time.sleep(float(sys.argv[2]))\n"
                 "db.execute('COMMIT')\n", backend.database, str(seconds)],
                stdout=subprocess.PIPE)
            check(holder.stdout.readline().strip() == b"held", "the lock was not taken")
        else:
            holder = backend.postgres.holding("LOCK TABLE entries IN ACCESS EXCLUSIVE MODE", seconds)
            wait_until("the lock", lambda: backend.postgres.psql(
                "SELECT COUNT(*) FROM pg_locks WHERE mode = 'AccessExclusiveLock' AND granted "
                "AND relation = 'entries'::regclass") == "1")
        status, head, answer = board.post(flight(seed, 30))
        holder.wait()
        return status, head, answer

    status, _, answer = post_while_held(1, 1)
    check(status == 201, f"a post while the database was locked a second: {status} {answer}")
    status, head, answer = post_while_held(9, 2)
    check(status == 503 and "busy" in answer["error"] and "retry-after" in head,
          f"a post while the database was locked too long: {status} {answer}")
    check(board.get(f"/api/runs/{answer.get('id', '0' * 32)}")[0] == 404, "the refused post was stored")
    status, _, answer = board.post(flight(2, 30))
    check(status == 201, f"the same post once the lock is gone: {status} {answer}")


def full_disk(backend):
    """A full disk: posts get 503, reads go on. A small file system of its own
    where one can be mounted (root), else the database's own bound."""
    folder = tempfile.mkdtemp(prefix="hekira-full.")
    mounted = False
    if os.geteuid() == 0:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", folder],
                                 stderr=subprocess.DEVNULL).returncode == 0
    options = ["--post-burst", "100000"] + ([] if mounted else ["--max-db-size", "1"])
    how = "a 1 MB file system" if mounted else "a 1 MB bound on the file (no mount here)"
    board = Board(board_program, os.path.join(folder, "board.sqlite3"), *options)
    try:
        status, seed = 201, 0
        while status == 201:
            seed += 1
            check(seed < 5000, f"{how} never filled")
            status, head, answer = board.post(flight(seed, 400, rhythm=3), "n" * 24)
        check(status == 503 and "full" in answer["error"] and "retry-after" in head,
              f"a post on {how}: {status} {answer}")
        check(len(board.json("/api/board?seed=1")["entries"]) == 1, f"reads on {how}")
        check(board.json("/healthz")["ok"], "health on a full disk")
        if mounted:
            # Room made again, the same board takes posts again.
            subprocess.run(["mount", "-o", "remount,size=8m", folder], check=True)
            status, _, answer = board.post(flight(99_999, 100))
            check(status == 201, f"a post once there is room again: {status} {answer}")
        board.stop()
        return how
    finally:
        board.kill()
        if mounted:
            subprocess.run(["umount", folder])
        os.rmdir(folder) if not os.listdir(folder) else subprocess.run(["rm", "-rf", folder])


def full_disk_postgres():
    """PostgreSQL on a small file system of its own, filled once it runs:
    posts get 503, reads go on, and posts are taken again once there is room.
    Only where the test can mount one (root)."""
    folder = tempfile.mkdtemp(prefix="hekira-pgfull.")
    if os.geteuid() != 0 or subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", folder],
            stderr=subprocess.DEVNULL).returncode != 0:
        os.rmdir(folder)
        return "no full disk (a file system can be mounted only as root)"
    postgres, board = None, None
    try:
        postgres = Postgres(folder)
        board = Board(board_program, postgres.url, "--post-burst", "100000")
        check(board.post(flight(1, 100))[0] == 201, "a post before the disk is full")
        for block in ("64k", "512"):
            subprocess.run(["dd", "if=/dev/zero", f"of={folder}/filler{block}", f"bs={block}"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        status, seed = 201, 1
        while status == 201:
            seed += 1
            check(seed < 5000, "the full disk never refused a post")
            status, head, answer = board.post(flight(seed, 400, rhythm=3), "n" * 24)
        check(status == 503 and "full" in answer["error"] and "retry-after" in head,
              f"a post on a full disk: {status} {answer}")
        check(len(board.json("/api/board?seed=1")["entries"]) == 1, "reads on a full disk")
        os.remove(f"{folder}/filler64k")
        status, _, answer = board.post(flight(99_999, 100))
        check(status == 201, f"a post once there is room again: {status} {answer}")
        board.stop()
        return "posts on a full disk (a 64 MB file system) got 503 while reads went on"
    finally:
        if board:
            board.kill()
        if postgres:
            postgres.stop()
        subprocess.run(["umount", folder])
        os.rmdir(folder)


def two_boards(backend, first):
    """Two boards on one database take posts and serve the same board; one
    run posted to both at once is stored once."""
    second = Board(board_program, backend.database, "--jobs", "2", "--post-burst", "1000")
    try:
        a = first.post(flight(77, 300), "on the first")
        b = second.post(flight(77, 200, rhythm=5), "on the second")
        check(a[0] == 201 and b[0] == 201, f"a post to each: {a[0]} {b[0]}")
        wait_until("both boards to show both", lambda: all(
            len(x.json("/api/board?seed=77")["entries"]) == 2 for x in (first, second)), 30)
        boards = [x.json("/api/board?seed=77")["entries"] for x in (first, second)]
        check(boards[0] == boards[1], "the two boards differ")
        for round in range(10):
            run = flight(500 + round, 150)
            with concurrent.futures.ThreadPoolExecutor(2) as pool:
                answers = list(pool.map(lambda x: x.post(run, "twice"), (first, second)))
            statuses = sorted(a[0] for a in answers)
            check(statuses == [200, 201] and answers[0][2]["id"] == answers[1][2]["id"],
                  f"one run posted to both: {statuses}")
            count = int(backend.postgres.psql(
                f"SELECT COUNT(*) FROM entries WHERE id = '{answers[0][2]['id']}'"))
            check(count == 1, f"one run posted to both is stored {count} times")
        second.stop()
    finally:
        second.kill()


backend = Backend(kind)
board = Board(board_program, backend.database, "--jobs", "4", "--post-burst", "100000")
try:
    answered = burst_then_kill(board, backend)
    locked(board, backend)
    said = [f"{answered} posts answered 201 before kill -9 all there", "a locked database waited for"]
    if kind == "sqlite":
        said.append("posts on " + full_disk(backend) + " got 503 while reads went on")
    else:
        two_boards(backend, board)
        said.append("two boards on one database")
        said.append(full_disk_postgres())
    board.stop()
    print(f"faults on {kind}: " + "; ".join(said))
except SystemExit:
    print(board.output(), file=sys.stderr)
    raise
finally:
    board.kill()
    backend.close()

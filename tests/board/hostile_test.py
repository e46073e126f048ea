"""Hostile posts: each gets its status and its reason, and the board goes on
answering. Then the limits: posts too fast, too many connections, a full
verification queue, a client that sends a byte a second, a verifier that
takes too long or dies."""
import base64
import json
import os
import signal
import socket
import subprocess
import sys
import threading
import time

from board import Backend, Board, check, fail, flight, record, wait_until

board_program = sys.argv[1]


def varint(n):
    out = bytearray()
    while True:
        byte = n & 0x7F
        n >>= 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out)


def link(*numbers, extra=b""):
    payload = b"".join(varint(n) for n in numbers) + extra
    return "http://127.0.0.1:8080/#run=" + base64.urlsafe_b64encode(payload).decode().rstrip("=")


good = flight(5, 200)
good_link = link(1, 5, 201, extra=varint(1 * 16 + 2) + varint(1 * 16 + 3))
JSON = {"Content-Type": "application/json"}

# (what, body or run, headers, status, a word of the reason)
hostile_runs = [
    ("a link whose end is 10^9", link(1, 5, 10**9 + 1), 400, "longer than"),
    ("a link whose end is 2^53", link(1, 5, 2**53 + 1), 400, "tick"),
    ("a record whose end is 10^9", record(5, [(1, "down", "space")], 10**9), 400, "tick"),
    ("a record past the ticks a run may have", record(5, [(1, "down", "space")], 10_000_001), 400,
     "longer than"),
    ("a cut link", good_link[:-3], 400, "run link"),
    ("a link of garbage", "http://127.0.0.1:8080/#run=!!!!", 400, "run link"),
    ("a link of another version", link(9, 5, 10), 400, "run link"),
    ("a link with a seed out of range", link(1, 2**32, 10), 400, "seed"),
    ("garbage", "\x00\x01\x02 not a run", 400, "cannot be read"),
    ("a record without a seed", "1 down space\n200 end\n", 400, "seed"),
    ("a record without an end", "# replay: --seed 5\n1 down space\n", 400, "end"),
    ("a run that plays no game", record(5, [], 100), 400, "no game"),
    ("a record with ticks going back", "# replay: --seed 5\n9 down space\n3 up space\n20 end\n", 400,
     "cannot be read"),
]
names = [
    ("a name with a control character", "Ann\x07", 400, "control"),
    ("a name with a newline", "Ann\nBob", 400, "control"),
    ("a name with a bidi override", "\u202eAnn", 400, "bidi"),
    ("a name with a bidi isolate", "Ann\u2066", 400, "bidi"),
    ("a name of 10,000 characters", "A" * 10_000, 400, "longer than 24"),
    ("a name of 25 characters", "B" * 25, 400, "longer than 24"),
]
bodies = [
    ("a 65 KB body", json.dumps({"run": good, "name": "x", "pad": "p" * 65 * 1024}), JSON, 413, "64 KB"),
    # Refused before it is read: the answer still reaches a client that is sending it.
    ("a 300 KB body", json.dumps({"run": "#" * (300 << 10)}), JSON, 413, "64 KB"),
    ("malformed JSON", '{"run": "', JSON, 400, "not JSON"),
    ("JSON that is not an object", '["run"]', JSON, 400, "no \"run\""),
    ("a run that is not a string", '{"run": 5}', JSON, 400, "no \"run\""),
    ("no run", '{"name": "Ann"}', JSON, 400, "no \"run\""),
    ("a name that is not a string", json.dumps({"run": good, "name": 5}), JSON, 400, "not a string"),
    ("JSON nested 10,000 deep", "[" * 10_000 + "]" * 10_000, JSON, 400, "nests too deep"),
    ("a lone surrogate", '{"run": "x", "name": "\\ud800"}', JSON, 400, "not JSON"),
    ("a wrong content type", json.dumps({"run": good}), {"Content-Type": "text/plain"}, 415,
     "application/json"),
    ("no content type", json.dumps({"run": good}), {}, 415, "application/json"),
]

backend = Backend("sqlite")
board = Board(board_program, backend.database, "--jobs", "2", "--post-burst", "1000")
try:
    def answering(after):
        check(board.get("/healthz")[0] == 200, f"the board stopped answering after {after}")

    for what, run, status, word in hostile_runs:
        got, _, answer = board.post(run, "Ann")
        check(got == status and word in answer.get("error", ""),
              f"{what}: {got} {answer}, not {status} with '{word}'")
        answering(what)
    for what, name, status, word in names:
        got, _, answer = board.post(good, name)
        check(got == status and word in answer.get("error", ""),
              f"{what}: {got} {answer}, not {status} with '{word}'")
        answering(what)
    for what, body, headers, status, word in bodies:
        got, _, data = board.request("POST", "/api/runs", body.encode(), headers)
        reason = json.loads(data).get("error", "") if data.strip() else ""
        check(got == status and word in reason, f"{what}: {got} {data[:200]!r}, not {status} with '{word}'")
        answering(what)
    # Requests hostile below the JSON: each answered, the connection then closed.
    chunk = b"A" * 8000
    chunked = b"".join(b"%x\r\n" % len(chunk) + chunk + b"\r\n" for _ in range(10)) + b"0\r\n\r\n"
    for what, request, answer in (
            ("a 16 MB record", b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
             b"Content-Length: %d\r\n\r\n" % (16 << 20) + b'{"run": "' + b"#" * (16 << 20), b" 413 "),
            ("an 80 KB body in chunks", b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: "
             b"application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked, b" 413 "),
            ("a body longer than any number", b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: "
             b"application/json\r\nContent-Length: 99999999999999999999\r\n\r\n", b" 413 "),
            ("100,000 headers", b"GET /healthz HTTP/1.1\r\nHost: x\r\n" + b"X-A: b\r\n" * 100_000 +
             b"\r\n", b" 400 "),
            ("a header line of 100 KB", b"GET /healthz HTTP/1.1\r\nX-Big: " + b"a" * 100_000 + b"\r\n\r\n",
             b" 400 "),
            ("not HTTP", b"GARBAGE\r\n\r\n", b" 400 ")):
        s = socket.create_connection(("127.0.0.1", board.port))
        s.settimeout(60)
        try:
            s.sendall(request)
        except OSError:
            pass  # the board stopped reading: what it answered is still there
        got = b""
        try:
            while len(got) < 1 << 20:
                piece = s.recv(65536)
                if not piece:
                    break
                got += piece
        except OSError:
            pass
        s.close()
        check(got.startswith(b"HTTP/1.1") and answer in got.split(b"\r\n")[0],
              f"{what}: {got[:120]!r}, not{answer.decode()}")
        answering(what)
    check(backend.count() == 0, "a hostile post was stored")

    # Names that are fine: 24 characters of any script, spaces around trimmed.
    got, _, entry = board.post(good, "  " + "\u00e9" * 23 + "\u6f22  ")
    check(got == 201 and entry["name"] == "\u00e9" * 23 + "\u6f22", f"a good name: {got} {entry}")
    # The board's own link, cut short or with a character changed, is refused as damaged.
    whole = entry["link"]
    changed = whole[:-2] + ("A" if whole[-2] != "A" else "B") + whole[-1]
    for what, damaged in (("cut short", whole[:-3]), ("with a character changed", changed)):
        got, _, answer = board.post(damaged)
        check(got == 400 and "run link" in answer.get("error", ""), f"the board's link {what}: {got} {answer}")
        answering("a damaged link")

    # A client that sends a byte a second is cut off at the timeout, and the
    # board answers others meanwhile.
    slow = socket.create_connection(("127.0.0.1", board.port))
    closed = threading.Event()

    def trickle():
        try:
            for byte in b"POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n":
                slow.send(bytes([byte]))
                time.sleep(1)
        except OSError:
            pass
        closed.set()

    threading.Thread(target=trickle, daemon=True).start()
    for _ in range(5):
        answering("a slow client")
    wait_until("the slow client to be cut off", closed.is_set, 60)
    slow.close()
    board.stop()

    # Posts too fast from one client: 429 with Retry-After.
    board = Board(board_program, backend.database, "--post-rate", "1", "--post-burst", "3")
    statuses = [board.post(flight(6, 50, rhythm=3 + i))[0] for i in range(3)]
    status, head, answer = board.post(flight(6, 50, rhythm=9))
    check(statuses == [201] * 3 and status == 429 and int(head.get("retry-after", 0)) >= 1,
          f"posts past the burst: {statuses} then {status} {head}")
    board.stop()

    # Too many connections: the ones past the cap get 503 at once.
    board = Board(board_program, backend.database, "--connections", "2")
    idle = [socket.create_connection(("127.0.0.1", board.port)) for _ in range(4)]
    status, head, data = board.get("/healthz")
    check(status == 503 and b"too many connections" in data, f"past the connection cap: {status} {data!r}")
    for s in idle:
        s.close()
    wait_until("the board to answer again", lambda: board.get("/healthz")[0] == 200)
    board.stop()

    # A full verification queue: 503 with Retry-After. Space held plays
    # game after game, every tick of them drawn: a run of a few seconds.
    long_runs = [record(100 + i, [(1, "down", "space")], 150_000) for i in range(3)]
    board = Board(board_program, backend.database, "--jobs", "1", "--queue", "1")
    answers = [None] * 3

    def post(i):
        answers[i] = board.post(long_runs[i])

    first = threading.Thread(target=post, args=(0,))
    first.start()
    wait_until("the first run to be verified", lambda: board.json("/healthz")["verifying"] == 1)
    second = threading.Thread(target=post, args=(1,))
    second.start()
    wait_until("the second run to wait", lambda: board.json("/healthz")["waiting"] == 1)
    post(2)
    first.join(), second.join()
    check([a[0] for a in answers] == [201, 201, 503] and int(answers[2][1].get("retry-after", 0)) > 0
          and "busy" in answers[2][2]["error"], f"a full queue: {[(a[0], a[2]) for a in answers]}")
    board.stop()

    # A verifier that takes too long is stopped, and the post told why; the
    # next run is verified by a new one.
    board = Board(board_program, backend.database, "--jobs", "1", "--verify-timeout", "1")
    status, _, answer = board.post(record(7, [(1, "down", "space")], 2_000_000))
    check(status == 503 and "longer than 1 s" in answer["error"], f"a run too long to verify: {status} {answer}")
    status, _, answer = board.post(flight(7, 100))
    check(status == 201, f"the next run after a stopped verifier: {status} {answer}")
    board.stop()

    # A verifier killed in the middle of a run: that post gets 503, the next one is fine.
    board = Board(board_program, backend.database, "--jobs", "1")
    result = []
    poster = threading.Thread(target=lambda: result.append(
        board.post(record(8, [(1, "down", "space")], 2_000_000))))
    poster.start()

    def verifier():
        children = subprocess.run(["pgrep", "-P", str(board.process.pid)], stdout=subprocess.PIPE)
        pids = children.stdout.split()
        return int(pids[0]) if pids else None
    wait_until("a verifier", lambda: verifier() is not None)
    time.sleep(0.5)
    os.kill(verifier(), signal.SIGKILL)
    poster.join()
    check(result[0][0] == 503 and "stopped" in result[0][2]["error"], f"a verifier killed: {result[0][:1]} {result[0][2]}")
    status, _, answer = board.post(flight(8, 100))
    check(status == 201, f"the next run after a killed verifier: {status} {answer}")
    board.stop()
    print("hostile posts refused with their reasons; limits, timeouts and verifiers hold")
except SystemExit:
    print(board.output(), file=sys.stderr)
    raise
finally:
    board.kill()
    backend.close()

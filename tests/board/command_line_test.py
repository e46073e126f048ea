"""The board's command line: help and version on stdout with status 0, bad
arguments named with status 2, a board that cannot start says why with
status 1, and SIGTERM stops it with status 0."""
import os
import socket
import subprocess
import sys
import tempfile

from board import Backend, Board, check

program = sys.argv[1]


def run(*arguments, env=None):
    result = subprocess.run([program] + list(arguments), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60, env=dict(os.environ, **(env or {})))
    return result.returncode, result.stdout.decode(), result.stderr.decode()


status, out, err = run("--help")
check(status == 0 and out.startswith("usage: hekiraplane-board") and "--db" in out and err == "",
      f"--help: {status} {out!r} {err!r}")
status, out, err = run("--version")
check(status == 0 and out.startswith("hekiraplane-board 1.0\n") and "MIT" in out, f"--version: {out!r}")

folder = tempfile.mkdtemp(prefix="hekira-board-cli.")
taken = socket.socket()
taken.bind(("127.0.0.1", 0))
taken.listen()
port = taken.getsockname()[1]
blocked = os.path.join(folder, "a-file")
open(blocked, "w").close()
cases = [
    # arguments, environment, status, words of the message
    (["--jobs", "0"], None, 2, "--jobs"),
    (["--jobs", "many"], None, 2, "--jobs"),
    (["--listen", "127.0.0.1"], None, 2, "ADDR:PORT"),
    (["--listen", "127.0.0.1:70000"], None, 2, "port"),
    (["--client-from", "anyone"], None, 2, "peer or forwarded"),
    (["--allow-origin", "example.org"], None, 2, "origin"),
    (["--page-url", "ftp://x/"], None, 2, "--page-url"),
    (["--db", "x", "--db", "y"], None, 2, "--db"),
    (["--frobnicate"], None, 2, "unknown argument"),
    ([], {"HEKIRA_DATE": "2027-02-30"}, 2, "HEKIRA_DATE"),
    (["--db", os.path.join(blocked, "board.sqlite3")], None, 1, "a-file"),
    (["--db", "postgresql://nobody@/none?host=/nonexistent&port=1"], None, 1, "PostgreSQL"),
    (["--listen", f"127.0.0.1:{port}", "--db", os.path.join(folder, "b.sqlite3")], None, 1,
     "cannot listen"),
]
for arguments, env, want, words in cases:
    status, out, err = run(*arguments, env=env)
    check(status == want and words in err and err.startswith("hekiraplane-board: "),
          f"{arguments} {env or ''}: status {status} (not {want}), stderr {err!r} lacks {words!r}")
taken.close()

# The default file under $XDG_DATA_HOME, folder made; SIGTERM ends it with 0.
board = Board(program, os.path.join(folder, "unused"), env={"XDG_DATA_HOME": folder})
board.stop()
data = os.path.join(folder, "data")
process = subprocess.Popen([program, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=dict(os.environ, XDG_DATA_HOME=data))
line = process.stdout.readline().decode()
check(line.startswith("hekiraplane-board: listening on http://127.0.0.1:"), f"first line: {line!r}")
check(os.path.exists(os.path.join(data, "hekiraplane", "board.sqlite3")), "no default database file")
process.terminate()
check(process.wait(timeout=30) == 0, f"SIGTERM: status {process.returncode}")
print("the board's command line: help, version, bad arguments, failures to start, SIGTERM")

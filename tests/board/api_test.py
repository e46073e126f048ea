"""The board's API end to end against a running board: a run posted as a
record and as its link, read back on the board and by its id, and its
board link replayed by the replay tool to the same games."""
import json
import os
import subprocess
import sys
import tempfile

from board import Backend, Board, check, fail, flight, replayed

board_program, replay, kind = sys.argv[1:4]


def link_of(text):
    with tempfile.NamedTemporaryFile("w", suffix=".keys") as f:
        f.write(text)
        f.flush()
        return subprocess.run([replay, "--link", f.name], stdout=subprocess.PIPE,
                              check=True).stdout.decode().strip()


backend = Backend(kind)
site = tempfile.mkdtemp(prefix="hekira-site.")
with open(os.path.join(site, "index.html"), "w") as f:
    f.write("<!doctype html><title>page</title>\n")
with open(os.path.join(site, "game.js"), "w") as f:
    f.write("1;\n")
os.symlink("/etc/passwd", os.path.join(site, "outside.txt"))
board = Board(board_program, backend.database, "--jobs", "2", "--site", site,
              "--allow-origin", "https://friend.example", env={"HEKIRA_DATE": "2027-01-04"})
try:
    # Three runs on one seed: three games on one, one long flight, a short one.
    seed = 2
    three = flight(seed, 300, games=3, jump=20)
    long_run = flight(seed, 2600, rhythm=9)
    short = flight(seed, 600, rhythm=5, jump=11)

    status, head, entry = board.post(three, "Ann")
    check(status == 201, f"a new run: {status} {entry}")
    for key in ("id", "rank", "seed", "ticks", "name", "link", "best", "games"):
        check(key in entry, f"the entry has no {key}: {entry}")
    check(entry["seed"] == seed and entry["name"] == "Ann", f"seed and name: {entry}")
    check(len(entry["games"]) == 3, f"three games: {entry['games']}")
    check(head.get("location") == "/api/runs/" + entry["id"], f"Location: {head}")
    check(head.get("cache-control") == "no-store", f"a post's answer is not cached: {head}")
    check(entry["link"].startswith(f"http://127.0.0.1:{board.port}/#run="),
          f"a board that serves the page links to it: {entry['link']}")

    # What the board says of the run is what the replay tool makes of its link.
    ticks, games = replayed(replay, entry["link"])
    check(entry["games"] == games, f"the board's games {entry['games']} != the replay tool's {games}")
    check(entry["ticks"] == ticks, f"ticks {entry['ticks']} != the replay tool's {ticks}")
    best = max(games, key=lambda g: (g["distance"], g["score"]))
    check(entry["best"] == best, f"best {entry['best']} != {best}")

    # The same run as a link (as the page shares it) is the same entry.
    status, _, again = board.post(link_of(three), "Bob")
    check(status == 200 and again["id"] == entry["id"] and again["name"] == "Ann",
          f"the same run as a link: {status} {again}")
    check(board.json("/api/runs/" + entry["id"]) == entry, "GET /api/runs/ID differs from the post's entry")

    ids = {}
    for name, run in (("Cy", long_run), ("Di", short)):
        status, _, e = board.post(run, name)
        check(status == 201, f"{name}: {status} {e}")
        check(replayed(replay, e["link"])[1] == e["games"], f"{name}: the replay tool disagrees")
        ids[name] = e
    ids["Ann"] = entry
    board_seed = board.json(f"/api/board?seed={seed}")
    names = [e["name"] for e in board_seed["entries"]]
    by_distance = sorted(ids.values(), key=lambda e: (-e["best"]["distance"], -e["best"]["score"]))
    check(names == [e["name"] for e in by_distance], f"order by distance: {names}")
    check([e["rank"] for e in board_seed["entries"]] == [1, 2, 3], f"ranks: {board_seed}")
    top = board.json(f"/api/board?seed={seed}&by=score&limit=1")["entries"]
    best_score = max(max(g["score"] for g in e["games"]) for e in ids.values())
    check(len(top) == 1 and max(g["score"] for g in top[0]["games"]) == best_score,
          f"by=score&limit=1: {top}")
    check(board.json("/api/board?seed=99")["entries"] == [], "another seed's board is empty")

    status, head, _ = board.get(f"/api/board?seed={seed}")
    check("max-age" in head.get("cache-control", "") and "public" in head["cache-control"],
          f"a board read may be cached a moment: {head}")
    check(head.get("x-content-type-options") == "nosniff", f"nosniff: {head}")

    # Today's course is the day's seed; a board without a seed is today's.
    today = board.json("/api/today")
    check(today == {"date": "2027-01-04", "seed": 4057124516}, f"/api/today: {today}")
    check(board.json("/api/board")["seed"] == 4057124516, "the board without a seed is today's")

    for path, status in (("/api/board?seed=-1", 400), ("/api/board?seed=4294967296", 400),
                         ("/api/board?seed=x", 400), ("/api/board?by=time", 400),
                         ("/api/board?limit=0", 400), ("/api/board?limit=101", 400),
                         ("/api/runs/" + "0" * 32, 404), ("/api/runs/../../etc", 404),
                         ("/api/nothing", 404)):
        got, _, data = board.get(path)
        check(got == status and "error" in json.loads(data), f"GET {path}: {got} {data!r}, not {status}")
    check(board.json("/healthz")["ok"] is True, "/healthz")

    # CORS for the configured origin alone.
    _, head, _ = board.get("/api/today", {"Origin": "https://friend.example"})
    check(head.get("access-control-allow-origin") == "https://friend.example", f"CORS: {head}")
    _, head, _ = board.get("/api/today", {"Origin": "https://stranger.example"})
    check("access-control-allow-origin" not in head, f"CORS for a stranger: {head}")
    for origin, status in (("https://friend.example", 204), ("https://stranger.example", 403)):
        got, _, _ = board.request("OPTIONS", "/api/runs", headers={
            "Origin": origin, "Access-Control-Request-Method": "POST"})
        check(got == status, f"preflight from {origin}: {got}")

    # The page, and nothing outside its folder.
    status, head, data = board.get("/")
    check(status == 200 and b"<title>page" in data, f"the page: {status}")
    check("default-src 'self'" in head.get("content-security-policy", "") and
          head.get("x-content-type-options") == "nosniff", f"the page's headers: {head}")
    status, head, data = board.request("HEAD", "/game.js")
    check(status == 200 and data == b"" and head.get("content-type", "").startswith("text/javascript"),
          f"HEAD /game.js: {status} {head}")
    for path in ("/outside.txt", "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/nothing.html"):
        status, _, data = board.get(path)
        check(status == 404 and b"root:" not in data, f"GET {path}: {status}")
    status, _, _ = board.request("POST", "/index.html", b"x", {"Content-Type": "text/plain"})
    check(status in (404, 405), f"POST to the page: {status}")

    board.stop()
    # After a restart the board is as it was.
    board.start()
    check([e["name"] for e in board.json(f"/api/board?seed={seed}")["entries"]] == names,
          "the board after a restart")
    board.stop()
    print(f"api on {kind}: posts, reads, ranks, the replay tool's games, CORS and the page")
except SystemExit:
    print(board.output(), file=sys.stderr)
    raise
finally:
    board.kill()
    backend.close()

"""post_record.py BOARD REPLAY RECORD: posts a record file as a host wrote
it to a board of its own, and checks the entry against the replay tool."""
import sys

from board import Backend, Board, check, replayed

program, replay, path = sys.argv[1:4]
with open(path) as f:
    text = f.read()
backend = Backend("sqlite")
board = Board(program, backend.database)
try:
    status, _, entry = board.post(text, "desk")
    check(status == 201, f"the record: {status} {entry}")
    ticks, games = replayed(replay, path)
    check(entry["games"] == games and entry["ticks"] == ticks,
          f"the board's {entry['ticks']} ticks {entry['games']} != the replay tool's {ticks} {games}")
    check(games and games[0]["distance"] > 0, f"the game flew nowhere: {games}")
    listed = board.json(f"/api/board?seed={entry['seed']}")["entries"]
    check([e["id"] for e in listed] == [entry["id"]], f"the board: {listed}")
    board.stop()
    print(f"the record posted: {len(games)} game(s), best {entry['best']}")
finally:
    board.kill()
    backend.close()

// The board, where runs meet: after a game the page offers to post the run
// (the server replays it and keeps what the game made of it), says what the
// board answered, and shows today's top and the top of the course being
// played, each entry opening in watch mode. It shows only where a board is:
// the page built with BOARD_URL (its address in <meta name="hekira-board">),
// or served by the board itself (its API on the page's own origin).
// Everything the board sends is shown as text, never as HTML, and bounded.
"use strict";

const BoardTop = 20;
const BoardNameLength = 24;
// What the page keeps in local storage: the name last posted under, and
// that the page's own origin had a board (so that offline it still says
// posting needs the network rather than hiding).
const BoardNameKey = "hekiraplane-board-name";
const BoardSeenKey = "hekiraplane-board-seen";
// A board's text shown at most this long: a reason, a name.
const BoardTextLimit = 200;
// The most of an answer the page reads: twenty entries with links of the
// longest runs fit many times over.
const BoardAnswerLimit = 4 << 20;

// An answer's body as text, refused past `limit` bytes before more of it is
// held.
async function boundedText(response, limit = BoardAnswerLimit) {
  const told = Number(response.headers.get("Content-Length"));
  if (told > limit) throw Object.assign(new Error(`the board's answer has more than ${limit} bytes`), { answered: true });
  if (!response.body || !response.body.getReader) return response.text();
  const reader = response.body.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel();
      throw Object.assign(new Error(`the board's answer has more than ${limit} bytes`), { answered: true });
    }
    parts.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return new TextDecoder().decode(bytes);
}

// The board's address, ending in "/": the one the page was built with, or
// null when the page's own origin is to be asked.
function bakedBoard(doc) {
  const meta = doc.querySelector('meta[name="hekira-board"]');
  const url = meta ? meta.content.trim() : "";
  return url ? new URL(url, doc.baseURI).href.replace(/\/?$/, "/") : null;
}

// Seconds to wait from a Retry-After header (seconds or an HTTP date), or null.
function retryAfter(value, now = Date.now()) {
  if (!value) return null;
  if (/^[0-9]{1,9}$/.test(value.trim())) return Number(value.trim());
  // An HTTP date names its day and month in words.
  if (!/^[A-Za-z]{3}, /.test(value.trim())) return null;
  const at = Date.parse(value);
  return Number.isFinite(at) ? Math.max(0, Math.ceil((at - now) / 1000)) : null;
}

// A whole number the board sent, or null: nothing else is shown as one.
const boardNumber = (value) => (Number.isSafeInteger(value) ? value : null);

// A string the board sent, cut to a length the page shows.
const boardText = (value, limit = BoardTextLimit) =>
  typeof value === "string" ? Array.from(value).slice(0, limit).join("") : "";

// A name as the board takes it: no control or bidi characters, at most 24.
function cleanName(name) {
  const kept = Array.from(name.replace(/[\p{Cc}\u200e\u200f\u202a-\u202e\u2066-\u2069\u2028\u2029]/gu, "").trim());
  return kept.slice(0, BoardNameLength).join("");
}

// The page's sentence for the board's answer to a post: { status, body
// (parsed JSON or null), text (the body as text), retry (seconds or null) }.
function describeAnswer({ status, body, text, retry }) {
  const reason = boardText((body && (body.error || body.reason || body.message)) || text.trim());
  const wait = retry === null ? "a while" : `${retry} s`;
  if (status === 201 || status === 200) {
    const entry = (body && body.entry) || body || {};
    const rank = boardNumber(body && body.rank) ?? boardNumber(entry.rank);
    const best = entry.best || {};
    const distance = boardNumber(best.distance);
    const score = boardNumber(best.score);
    const said = status === 201 ? "Posted" : "This run was on the board already";
    return `${said}: rank ${rank === null ? "?" : rank} on the board of seed ${boardNumber(entry.seed) ?? "?"}` +
      (distance === null ? "" : `, ${distance} cm`) + (score === null ? "" : `, score ${score}`) + ".";
  }
  if (status === 400) return `The board did not take this run: ${reason || "it cannot be read"}.`;
  if (status === 413) return "The board did not take this run: it is larger than a post may be.";
  if (status === 429) return `The board takes one post at a time from each player: try again in ${wait}.`;
  if (status === 503) return `The board is busy checking other runs: try again in ${wait}.`;
  return `The board answered ${status}${reason ? `: ${reason}` : ""}.`;
}

// host: { core, watch, seed() (the course being played), record() (the
// run so far as a record's text), today } from the page; on(name, fn) hears
// "tick" and "newGame".
function createBoard(host) {
  const $ = (id) => document.getElementById(id);
  const row = $("board-row");
  const nameField = $("board-name");
  const postButton = $("board-post");
  const status = $("board-status");
  const showButton = $("board-show");
  const view = $("board");
  const baked = bakedBoard(document);
  const base = baked || `${location.origin}/`;
  let present = false; // a board is known to be there (or was, for an offline page)
  let played = false; // the run has been on the stage: there is a game to post
  let posting = false;
  const answers = []; // what the board said of each post, for the tests
  let loads = 0;

  const storage = (() => {
    try {
      return window.localStorage;
    } catch (error) {
      return null; // storage refused: the name is not kept
    }
  })();
  const kept = (key) => {
    try {
      return storage ? storage.getItem(key) : null;
    } catch (error) {
      return null;
    }
  };
  const keep = (key, value) => {
    try {
      if (storage) value === null ? storage.removeItem(key) : storage.setItem(key, value);
    } catch (error) {
      // a full or refused storage keeps nothing: the page goes on
    }
  };

  nameField.maxLength = BoardNameLength;
  nameField.value = kept(BoardNameKey) || "";

  const tell = (text, problem) => {
    status.textContent = text;
    status.className = problem ? "problem" : "";
  };

  // After a game: back on the title, or at the goal.
  function offer() {
    const scene = host.core.scene();
    row.hidden = !present || !played || host.watch.active || (scene !== 0 && scene !== 3);
  }

  // An HTTP answer that is not a board's is an Error with `answered` set;
  // no answer at all (offline, refused) is fetch's own TypeError.
  // `fresh`: past any cache, as after the page's own post.
  async function ask(path, fresh) {
    const response = await fetch(new URL(path, base), {
      headers: { Accept: "application/json" }, credentials: "omit", cache: fresh ? "no-cache" : "default",
    });
    if (!response.ok) throw Object.assign(new Error(`the board answered ${response.status}`), { answered: true });
    const text = await boundedText(response);
    try {
      return JSON.parse(text);
    } catch (error) {
      throw Object.assign(new Error("the board's answer is not JSON"), { answered: true });
    }
  }

  // One list of entries, each a button that watches its run.
  function fill(list, entries) {
    list.replaceChildren();
    if (!Array.isArray(entries) || !entries.length) {
      const none = document.createElement("li");
      none.className = "board-none";
      none.textContent = "no runs yet";
      list.append(none);
      return;
    }
    for (const entry of entries.slice(0, BoardTop)) {
      if (!entry || typeof entry !== "object") continue;
      const best = entry.best && typeof entry.best === "object" ? entry.best : {};
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      const rank = boardNumber(entry.rank);
      const distance = boardNumber(best.distance);
      const score = boardNumber(best.score);
      const name = boardText(entry.name, BoardNameLength) || "(no name)";
      button.textContent = `${rank === null ? "" : `${rank}. `}${name} \u00b7 ${distance === null ? "?" : distance} cm` +
        ` \u00b7 score ${score === null ? "?" : score}${best.goal === true ? " \u00b7 goal" : ""}`;
      button.title = "watch this run";
      const link = boardText(entry.link, 1 << 16);
      button.dataset.id = boardText(entry.id, 64);
      button.addEventListener("click", () => {
        if (host.watch.open(link, "The board's run")) hide();
      });
      item.append(button);
      list.append(item);
    }
  }

  // Today's top and the top of the course being played (one list when
  // that is today's). The board lets caches keep its lists a few seconds:
  // after a post the page asks past them, to show the run it posted.
  let posted = false;
  async function load() {
    if (!present) return;
    const today = host.today.seed;
    const seed = host.seed();
    $("board-today-title").textContent = `today's top ${BoardTop} (${host.today.date})`;
    $("board-seed-title").textContent = `the top of seed ${seed}`;
    $("board-seed-part").hidden = seed === today;
    try {
      const fresh = posted;
      const [day, course] = await Promise.all([
        ask(`api/board?seed=${today}&by=distance&limit=${BoardTop}`, fresh),
        seed === today ? null : ask(`api/board?seed=${seed}&by=distance&limit=${BoardTop}`, fresh),
      ]);
      posted = false;
      fill($("board-today-list"), day && day.entries);
      if (course) fill($("board-seed-list"), course.entries);
      $("board-view-status").textContent = "";
    } catch (error) {
      $("board-view-status").textContent = navigator.onLine === false
        ? "The board needs the network, which this device is not on."
        : `The board cannot be read now: ${boardText(error.message)}.`;
    }
    loads++;
  }

  function show() {
    view.hidden = false;
    load();
    $("board-close").focus();
  }

  function hide() {
    view.hidden = true;
  }

  // The run as its link, a sixteenth of its record's text (the board reads
  // either); the text where no link can be made of it.
  function runToPost() {
    const text = host.record();
    try {
      if (host.core.readRecord(text).ok) return host.core.recordLink(`${location.origin}${location.pathname}`);
    } catch (error) {
      // no link: the text goes
    }
    return text;
  }

  async function post() {
    if (posting) return;
    const name = cleanName(nameField.value);
    nameField.value = name;
    keep(BoardNameKey, name || null);
    if (navigator.onLine === false) {
      tell("Posting needs the network, which this device is not on: the run is still here to post later.", true);
      return;
    }
    posting = true;
    postButton.disabled = true;
    tell("Posting\u2026", false);
    let answer;
    try {
      const response = await fetch(new URL("api/runs", base), {
        method: "POST",
        headers: { "Content-Type": "application/json", Accept: "application/json" },
        credentials: "omit",
        body: JSON.stringify(name ? { run: runToPost(), name } : { run: runToPost() }),
      });
      const text = await boundedText(response, 1 << 20);
      let body = null;
      try {
        body = JSON.parse(text);
      } catch (error) {
        body = null; // a reason as plain text
      }
      answer = { status: response.status, body, text, retry: retryAfter(response.headers.get("Retry-After")) };
    } catch (error) {
      answer = null;
      tell(error.answered ? `The board's answer cannot be read: ${boardText(error.message)}.`
        : `Posting needs the network: the board at ${new URL(base).host} cannot be reached.`, true);
    }
    posting = false;
    postButton.disabled = false;
    if (!answer) return;
    answers.push(answer);
    const ok = answer.status === 201 || answer.status === 200;
    tell(describeAnswer(answer), !ok);
    if (ok) {
      posted = true;
      if (!view.hidden) load();
    }
  }

  postButton.addEventListener("click", post);
  nameField.addEventListener("change", () => keep(BoardNameKey, cleanName(nameField.value) || null));
  showButton.addEventListener("click", () => (view.hidden ? show() : hide()));
  $("board-close").addEventListener("click", () => {
    hide();
    host.focusGame();
  });

  // Esc in the board's view puts it away, and goes no further: on the title
  // the game would end.
  view.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    hide();
    host.focusGame();
  });

  let lastScene = -1;
  host.on("tick", () => {
    const scene = host.core.scene();
    if (scene === 1 && lastScene !== 1) {
      played = true;
      hide(); // a game started under the view: the view makes way
    }
    lastScene = scene;
    offer();
  });
  host.on("newGame", () => {
    played = false;
    lastScene = -1;
    tell("", false);
    offer();
    if (!view.hidden) load();
  });

  // Whether a board is there: the baked one is, and answers when online;
  // the page's origin has one when it answers its API, or had one when seen.
  function found() {
    present = true;
    showButton.hidden = false;
    status.hidden = false;
    offer();
  }
  const probe = ask("api/today")
    .then((today) => {
      if (!today || !Number.isSafeInteger(today.seed)) throw Object.assign(new Error("not a board"), { answered: true });
      if (!baked) keep(BoardSeenKey, "1");
      found();
    })
    .catch((error) => {
      if (baked || (!error.answered && kept(BoardSeenKey))) found();
      else keep(BoardSeenKey, null);
    });

  return {
    get present() { return present; },
    get base() { return base; },
    get answers() { return answers.slice(); },
    get loads() { return loads; },
    probe,
    load,
    show,
    post,
  };
}

if (typeof module === "object") module.exports = { bakedBoard, retryAfter, cleanName, describeAnswer, boardText, boundedText };

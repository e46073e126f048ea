// board_rules_test.js SITE: the page's rules for today's course and the board
// in node: dates read and written, today's seed from the module against the
// seeds the desktop game pins, the board's answers as the page words them,
// Retry-After, names as the board takes them, and BOARD_URL put into the page.
"use strict";
const path = require("path");
const site = process.argv[2];
const { utcDate, parseDate, formatDate } = require(path.resolve(site, "today.js"));
const { retryAfter, cleanName, describeAnswer, boardText, boundedText } = require(path.resolve(site, "board.js"));
const { boardAddress, withBoard, boardOrigin } = require(path.resolve(__dirname, "../../web/board-url.js"));
const { wrapCore } = require(path.resolve(site, "core.js"));
const HekiraModule = require(path.resolve(site, "hekiraplane.js"));
const { spawnSync } = require("child_process");

const { check, finish } = require("./steps.js").tally();

// UTC midnight is where the day changes, wherever the machine is.
for (const [ms, date] of [
  [0, "1970-01-01"], [86399999, "1970-01-01"], [86400000, "1970-01-02"], [-1, "1969-12-31"],
  [1799020799999, "2027-01-03"], [1799020800000, "2027-01-04"], [951782400000, "2000-02-29"],
]) {
  check(`the UTC date at ${ms} ms`, formatDate(utcDate(ms)), date);
}
for (const [text, read] of [
  ["2027-01-04", { year: 2027, month: 1, day: 4 }], ["0001-12-31", { year: 1, month: 12, day: 31 }],
  ["2027-1-04", null], ["20270104", null], ["", null], [null, null], ["2027-01-04T00", null], [" 2027-01-04", null],
]) {
  check(`"${text}" read as a date`, parseDate(text), read);
}

// The board's answers, as the page says them: the rank, or the reason.
const entry = { id: "ab", rank: 3, seed: 4057124516, name: "Ada", best: { distance: 1234, score: 500, goal: false } };
for (const [what, answer, said] of [
  ["a new entry", { status: 201, body: entry, text: "", retry: null },
    "Posted: rank 3 on the board of seed 4057124516, 1234 cm, score 500."],
  ["a new entry with its rank beside it", { status: 201, body: { entry: { ...entry, rank: 0 }, rank: 2 }, text: "", retry: null },
    "Posted: rank 2 on the board of seed 4057124516, 1234 cm, score 500."],
  ["a run posted before", { status: 200, body: entry, text: "", retry: null },
    "This run was on the board already: rank 3 on the board of seed 4057124516, 1234 cm, score 500."],
  ["numbers that are not numbers", { status: 201, body: { rank: "1<b>", seed: 1e300, best: { distance: "9" } }, text: "", retry: null },
    "Posted: rank ? on the board of seed ?."],
  ["a run that cannot be read", { status: 400, body: { error: "the run cannot be read: line 2: bad" }, text: "", retry: null },
    "The board did not take this run: the run cannot be read: line 2: bad."],
  ["a reason as plain text", { status: 400, body: null, text: "no\n", retry: null }, "The board did not take this run: no."],
  ["a body too large", { status: 413, body: null, text: "", retry: null },
    "The board did not take this run: it is larger than a post may be."],
  ["too fast", { status: 429, body: { error: "slow down" }, text: "", retry: 7 },
    "The board takes one post at a time from each player: try again in 7 s."],
  ["the queue full", { status: 503, body: null, text: "", retry: null },
    "The board is busy checking other runs: try again in a while."],
  ["anything else", { status: 502, body: null, text: "Bad Gateway", retry: null }, "The board answered 502: Bad Gateway."],
]) {
  check(`the page's words for ${what}`, describeAnswer(answer), said);
}
check("a reason is cut to 200 characters", describeAnswer({ status: 400, body: { error: "x".repeat(5000) }, text: "", retry: null }).length,
  "The board did not take this run: ".length + 200 + 1);
check("what is not a string is no text", [boardText(5), boardText({}), boardText(null)], ["", "", ""]);

const now = Date.parse("2027-01-04T12:00:00Z");
for (const [value, seconds] of [
  ["5", 5], [" 12 ", 12], ["0", 0], [null, null], ["", null], ["soon", null], ["-3", null],
  ["Mon, 04 Jan 2027 12:00:30 GMT", 30], ["Mon, 04 Jan 2027 11:00:00 GMT", 0],
]) {
  check(`Retry-After "${value}"`, retryAfter(value, now), seconds);
}

for (const [name, kept] of [
  ["Ada", "Ada"], ["  Ada  ", "Ada"], ["A\u0000d\u001ba\u007f", "Ada"], ["\u202eevil\u202c", "evil"],
  ["\u2066x\u2069\u200f", "x"], ["line\u2028two", "linetwo"], ["x".repeat(10000), "x".repeat(24)],
  ["な".repeat(30), "な".repeat(24)],
  ["😀".repeat(30), "😀".repeat(24)], ["<b>x</b>", "<b>x</b>"],
]) {
  check(`the name ${JSON.stringify(name.slice(0, 30))}`, cleanName(name), kept);
}

// BOARD_URL into the page: the address in its meta, the origin alone in connect-src.
const policy = (connect) => `<meta http-equiv="Content-Security-Policy" content="default-src 'self'; ${connect}img-src 'self' data:">` +
  '\n<meta name="hekira-board" content="">';
for (const [what, page, url, out] of [
  ["connect-src gains the origin, not the path", policy("connect-src 'self'; "), "https://board.example:8443/hekira",
    `<meta http-equiv="Content-Security-Policy" content="default-src 'self'; connect-src 'self' https://board.example:8443; img-src 'self' data:">` +
    '\n<meta name="hekira-board" content="https://board.example:8443/hekira/">'],
  ["a policy without connect-src gains one from default-src", policy(""), "http://127.0.0.1:9000/",
    `<meta http-equiv="Content-Security-Policy" content="default-src 'self'; img-src 'self' data:; connect-src 'self' http://127.0.0.1:9000">` +
    '\n<meta name="hekira-board" content="http://127.0.0.1:9000/">'],
  ["an address's characters stay in its attribute", '<meta name="hekira-board" content="">', "https://b.example/a&b\"<",
    '<meta name="hekira-board" content="https://b.example/a&amp;b%22%3C/">'],
]) {
  check(`BOARD_URL: ${what}`, withBoard(page, boardAddress(url)), out);
}
check("the origin a built page names", boardOrigin(withBoard('<meta name="hekira-board" content="">', boardAddress("https://b.example:444/x?"))),
  "https://b.example:444");
check("a page built without a board names none", boardOrigin('<meta name="hekira-board" content="">'), null);
for (const [url, told] of [
  ["board.example", "not an address"], ["ftp://board.example/", "over http or https"],
  ["https://me:secret@board.example/", "a user or password"], ["https://board.example/?x=1", "no query or fragment"],
]) {
  const run = spawnSync(process.execPath, [path.resolve(__dirname, "../../web/board-url.js"), "/dev/null", "/dev/null"],
    { env: { ...process.env, BOARD_URL: url }, encoding: "utf8" });
  check(`BOARD_URL "${url}" refused`, [run.status, run.stderr.includes(told)], [2, true]);
}

// An answer from the board is read only up to a bound, however it comes.
async function answers() {
  const streamed = (chunks) => new Response(new ReadableStream({
    pull(controller) {
      if (chunks.length) controller.enqueue(chunks.shift());
      else controller.close();
    },
  }));
  const read = (response, limit) => boundedText(response, limit).then((text) => ({ text }), (error) => ({ error: error.message }));
  const limit = 1000;
  for (const [what, response, out] of [
    ["a short answer", new Response('{"entries":[]}'), { text: '{"entries":[]}' }],
    ["an answer as long as the bound", streamed([new Uint8Array(600).fill(97), new Uint8Array(400).fill(98)]), { text: "a".repeat(600) + "b".repeat(400) }],
    ["a stream past the bound", streamed([new Uint8Array(600), new Uint8Array(401)]), { error: "the board's answer has more than 1000 bytes" }],
    ["an endless stream", new Response(new ReadableStream({ pull: (c) => c.enqueue(new Uint8Array(300)) })),
      { error: "the board's answer has more than 1000 bytes" }],
    ["a length told past the bound", new Response("x", { headers: { "Content-Length": "5000" } }),
      { error: "the board's answer has more than 1000 bytes" }],
    ["UTF-8 split across chunks", streamed([new Uint8Array([0xe3, 0x81]), new Uint8Array([0x82])]), { text: "\u3042" }],
  ]) {
    check(`boundedText: ${what}`, await read(response, limit), out);
  }
}

// Today's seed from the module is the desktop game's (tests/today_test.cpp
// pins these), and a date that is not one has none.
answers().then(() => HekiraModule({ wasmBinary: require("fs").readFileSync(path.join(site, "hekiraplane.wasm")) })).then((module) => {
  const core = wrapCore(module);
  for (const [y, m, d, seed] of [
    [1970, 1, 1, 2462723854], [1969, 12, 31, 920564995], [2000, 2, 29, 1522999083],
    [2027, 1, 4, 4057124516], [2027, 1, 5, 2291266074],
    [2027, 2, 29, null], [2027, 13, 1, null], [0, 1, 1, null], [2027, 0, 1, null],
  ]) {
    check(`today's seed of ${y}-${m}-${d}`, core.todaySeed(y, m, d), seed);
  }
  finish("ok: every rule");
});

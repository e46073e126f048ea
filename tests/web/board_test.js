// board_test.js ENGINE SITE BOARD MAKE-SW OUT-DIR: the page with a real board
// (hekiraplane-board, started here on a free port with a database in a
// temporary folder, serving the page with --site), in Chromium, Firefox or
// WebKit: a game played on today's course, the run posted, the rank the
// board gave it shown, the entry on the board's view opened in watch mode
// and played to the very frame the game ended on. In Chromium also: a run
// posted twice, the name kept for the next visit, the board gone (posting
// needs the network), no board at all (nothing of it shows), and the page
// built with BOARD_URL on another origin. A failing step is named and leaves
// a screenshot in OUT-DIR. Without the board program or the engine the test
// skips (status 77), saying why.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");
const { openEngine, SkipEngine, freePort } = require("./engines.js");

const [engine, site, board, makeSw, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: board_test.js chromium|firefox|webkit SITE BOARD MAKE-SW OUT-DIR");
  process.exit(2);
}
const skip = (why) => {
  console.log(`SKIP: ${why}`);
  process.exit(77);
};
if (!board || !fs.existsSync(board)) skip(`no board program at "${board}" (the build makes hekiraplane-board where its libraries are: scripts/install-deps board)`);

const work = fs.mkdtempSync(path.join(os.tmpdir(), `hekira-board-${engine}-`));
const children = [];
process.on("exit", () => {
  for (const child of children) child.kill("SIGKILL");
  fs.rmSync(work, { recursive: true, force: true });
});

// The board on `port`; resolves once it says where it listens.
function startBoard(port, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(board, ["--listen", `127.0.0.1:${port}`, "--db", path.join(work, "board.sqlite3"), "--jobs", "2", ...args],
      { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, XDG_DATA_HOME: work } });
    children.push(child);
    let out = "";
    let said = "";
    child.stderr.on("data", (chunk) => (said += chunk));
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const line = /listening on (http:\/\/\S+?)\/? /.exec(out);
      if (line) resolve({ address: `${line[1]}/`, child, said: () => said });
    });
    child.on("exit", (code) => reject(new Error(`the board stopped (status ${code}): ${said.trim()}`)));
  });
}

function stopBoard(running) {
  return new Promise((resolve) => {
    if (running.child.exitCode !== null) return resolve();
    running.child.removeAllListeners("exit");
    running.child.on("exit", () => resolve());
    running.child.kill("SIGTERM");
  });
}

// Chromium behind the drivers' interface of engines.js.
async function chromiumDriver() {
  const browser = await launchChromium();
  let context = null;
  let page = null;
  return {
    name: "Chromium",
    page: () => page,
    async open(address, view) {
      if (context) await context.close();
      context = await browser.newContext({ viewport: { width: view.width, height: view.height } });
      page = await context.newPage();
      await page.goto(address);
      await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
    },
    // Another address in the same browser, as a player coming back: local
    // storage kept.
    async visit(address) {
      await page.goto(address);
      await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
    },
    offline: (off) => context.setOffline(off),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    key: (down, name) => (down ? page.keyboard.down(name) : page.keyboard.up(name)),
    screenshot: () => page.screenshot(),
    close: () => browser.close(),
  };
}

const View = { width: 1000, height: 900 };
let driver = null;
const { step, finish } = namedSteps(outDir, `board-${engine}`, () => (driver && driver.page ? driver.page() : null),
  `${engine}: `);

const ticks = (count) => driver.evaluate((n) => hekiraPage.step(n), count);
async function tap(key) {
  await driver.key(true, key);
  await ticks(1);
  await driver.key(false, key);
  await ticks(1);
}

// A short game: started, flown a little, back to the title with Esc. What
// the page had at its end: the run's ticks, its record, the canvas's hash.
async function playGame() {
  await driver.evaluate(() => document.getElementById("game").focus());
  await tap("Space");
  await ticks(40);
  await tap("Escape");
  await ticks(2);
  return driver.evaluate(() => ({
    scene: hekiraPage.scene(), ticks: hekiraPage.ticks, record: hekiraPage.record, hash: hekiraPage.canvasHash(),
    offered: !document.getElementById("board-row").hidden,
  }));
}

// What the board said of the next post, once it has said it.
async function post(name) {
  return driver.evaluate(async (given) => {
    const before = hekiraPage.board.answers.length;
    document.getElementById("board-name").value = given;
    document.getElementById("board-post").click();
    while (hekiraPage.board.answers.length === before &&
      !/^Posting needs/.test(document.getElementById("board-status").textContent)) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const answer = hekiraPage.board.answers[before] || null;
    return { status: answer && answer.status, body: answer && answer.body, said: document.getElementById("board-status").textContent };
  }, name);
}

// The board's view shown, once it has read the board: each list's entries
// as the page shows them, and whether any of it is markup from the board.
async function boardView() {
  return driver.evaluate(async () => {
    const before = hekiraPage.board.loads;
    document.getElementById("board").hidden = true; // shown, the button would put it away
    document.getElementById("board-show").click();
    while (hekiraPage.board.loads === before) await new Promise((resolve) => setTimeout(resolve, 20));
    const list = (id) => [...document.querySelectorAll(`#${id} button`)].map((b) => b.textContent);
    return {
      shown: !document.getElementById("board").hidden, today: list("board-today-list"), seed: list("board-seed-list"),
      seedPart: !document.getElementById("board-seed-part").hidden,
      title: document.getElementById("board-today-title").textContent, status: document.getElementById("board-view-status").textContent,
      markup: document.querySelectorAll("#board b, #board script, #board img").length,
    };
  });
}

function includes(what, text, part) {
  if (!String(text).includes(part)) throw new Error(`${what} does not say ${JSON.stringify(part)}: ${JSON.stringify(text)}`);
}

// A name with markup, a bidi override and a control character: the board
// keeps "<b>Ada</b>" (the page drops the rest) and the page shows it as text.
const HostileName = "<b>Ada</b>\u202e\u0007";
const KeptName = "<b>Ada</b>";
// 2027-01-04's course, as the desktop game's --today names it.
const TodaySeed = 4057124516;

(async () => {
  try {
    driver = engine === "chromium" ? await chromiumDriver() : await openEngine(engine);
  } catch (error) {
    if (error instanceof SkipEngine) skip(error.message);
    throw error;
  }
  // The page built with BOARD_URL is served on an origin of its own, which
  // the board allows; the board serves the page too.
  const boardPort = await freePort();
  const baked = path.join(work, "baked");
  fs.cpSync(site, baked, { recursive: true });
  execFileSync(process.execPath, [path.join(__dirname, "../../web/board-url.js"), path.join(site, "index.html"), path.join(baked, "index.html")],
    { env: { ...process.env, BOARD_URL: `http://127.0.0.1:${boardPort}/` } });
  execFileSync(process.execPath, [makeSw, path.join(__dirname, "../../web/sw.js"), baked]);
  const bakedServer = await servePage(baked);
  const plain = await servePage(site);
  let running = await startBoard(boardPort, ["--site", site, "--allow-origin", new URL(bakedServer.address).origin]);
  const address = running.address;
  const fromBoard = (where) => fetch(new URL(where, address)).then((r) => r.json());

  let played = null;
  let entry = null;
  await step("after a game on today's course the page offers to post the run, and the board gives its rank", async () => {
    await driver.open(`${address}?clock=test&date=2027-01-04&today`, View);
    expect("a board found on the page's origin", await driver.evaluate(() => hekiraPage.board.probe.then(() => hekiraPage.board.present)), true);
    expect("the board's button shown", await driver.evaluate(() => !document.getElementById("board-show").hidden), true);
    expect("today's course played", await driver.evaluate(() => hekiraPage.seed), TodaySeed);
    expect("no post offered before a game", await driver.evaluate(() => document.getElementById("board-row").hidden), true);
    played = await playGame();
    expect("back on the title", played.scene, 0);
    expect("a post offered after the game", played.offered, true);
    const answer = await post(HostileName);
    expect("the board's status", answer.status, 201);
    entry = answer.body;
    includes("the page", answer.said, `Posted: rank 1 on the board of seed ${TodaySeed}, ${entry.best.distance} cm`);
    const stored = await fromBoard(`api/runs/${entry.id}`);
    expect("the entry the board keeps: its seed, name, ticks and rank", [stored.seed, stored.name, stored.ticks, stored.rank],
      [TodaySeed, KeptName, played.ticks, 1]);
  });

  if (engine === "chromium") {
    await step("the same run posted again is the entry it was", async () => {
      const again = await post(KeptName);
      expect("the board's status", again.status, 200);
      includes("the page", again.said, "This run was on the board already: rank 1");
      expect("the same entry", again.body.id, entry.id);
    });
  }

  await step("the board's view lists today's top as text, and an entry opens in watch mode to the game's last frame", async () => {
    const view = await boardView();
    expect("the view shown", view.shown, true);
    expect("its title", view.title, "today's top 20 (2027-01-04)");
    expect("today's course is the course played: one list", view.seedPart, false);
    expect("today's entries as the page shows them", view.today, [`1. ${KeptName} \u00b7 ${entry.best.distance} cm \u00b7 score ${entry.best.score}`]);
    expect("markup from the board in the page", view.markup, 0);
    const watched = await driver.evaluate(async (ticks) => {
      document.querySelector("#board-today-list button").click();
      const watch = hekiraPage.watch;
      const opened = { active: watch.active, length: watch.length, boardHidden: document.getElementById("board").hidden };
      // A seek runs in slices: done when it settles, a frame later shown.
      await watch.seek(ticks);
      await new Promise(requestAnimationFrame);
      return { ...opened, tick: watch.tick, hash: hekiraPage.canvasHash() };
    }, played.ticks);
    expect("watch mode on the entry's link, the board's view put away", [watched.active, watched.length, watched.boardHidden],
      [true, played.ticks, true]);
    expect("the run's last frame against the game's", [watched.tick, watched.hash], [played.ticks, played.hash]);
  });

  if (engine === "chromium") {
    await step("the name is kept for the next visit; a course not today's has a list of its own", async () => {
      await driver.visit(`${address}?clock=test&date=2027-01-04&seed=12345`);
      await driver.evaluate(() => hekiraPage.board.probe);
      expect("the name field", await driver.evaluate(() => document.getElementById("board-name").value), KeptName);
      const view = await boardView();
      expect("both lists", [view.seedPart, view.today.length, view.seed], [true, 1, []]);
      expect("the empty list says so", await driver.evaluate(() => document.querySelector("#board-seed-list li").textContent), "no runs yet");
    });

    await step("Esc puts the board's view away and the game stays on the title; a game started puts it away", async () => {
      await boardView();
      expect("the focus in the view", await driver.evaluate(() => document.activeElement.id), "board-close");
      await tap("Escape");
      expect("the view, the scene, the game ended", await driver.evaluate(() =>
        [document.getElementById("board").hidden, hekiraPage.scene(), hekiraPage.ended, document.activeElement.id]), [true, 0, false, "game"]);
      await boardView();
      await driver.evaluate(() => document.getElementById("game").focus());
      await tap("Space");
      expect("the view once the game started", await driver.evaluate(() => [hekiraPage.scene(), document.getElementById("board").hidden]), [1, true]);
    });

    await step("offline after one visit the page plays, and posting says it needs the network", async () => {
      const today = `${address}?clock=test&date=2027-01-04&today`;
      await driver.open(today, View);
      await driver.evaluate(() => Promise.race([navigator.serviceWorker.ready,
        new Promise((resolve, reject) => setTimeout(() => reject(new Error("no service worker active within 20 s")), 20000))]));
      await driver.evaluate(() => hekiraPage.board.probe);
      await driver.offline(true);
      try {
        await driver.visit(today);
        expect("the board still shown", await driver.evaluate(() => hekiraPage.board.probe.then(() => hekiraPage.board.present)), true);
        const game = await playGame();
        expect("a game played, a post offered", [game.scene, game.offered], [0, true]);
        const answer = await post("Ada");
        expect("no answer", answer.status, null);
        expect("the page", answer.said, "Posting needs the network, which this device is not on: the run is still here to post later.");
      } finally {
        await driver.offline(false);
      }
    });

    await step("with the board gone, posting says it needs the network and the game plays on", async () => {
      await driver.open(`${address}?clock=test&date=2027-01-04&today`, View);
      await driver.evaluate(() => hekiraPage.board.probe);
      const game = await playGame();
      expect("a post offered", game.offered, true);
      await stopBoard(running);
      const answer = await post("Ada");
      expect("no answer", answer.status, null);
      expect("the page", answer.said, `Posting needs the network: the board at 127.0.0.1:${boardPort} cannot be reached.`);
      await tap("Space");
      await ticks(5);
      expect("the game goes on", await driver.evaluate(() => hekiraPage.scene()), 1);
      running = await startBoard(boardPort, ["--site", site, "--allow-origin", new URL(bakedServer.address).origin]);
    });

    await step("without a board nothing of it shows", async () => {
      await driver.open(`${plain.address}?clock=test&date=2027-01-04&today`, View);
      expect("a board found", await driver.evaluate(() => hekiraPage.board.probe.then(() => hekiraPage.board.present)), false);
      const game = await playGame();
      expect("a post offered, the board's button, its status line", [game.offered,
        await driver.evaluate(() => [document.getElementById("board-show").hidden, document.getElementById("board-status").hidden])],
      [false, [true, true]]);
      expect("today's course still there", await driver.evaluate(() => !document.getElementById("today").hidden), true);
    });

    await step("the page built with BOARD_URL posts to that board from its own origin", async () => {
      const page = fs.readFileSync(path.join(baked, "index.html"), "utf8");
      includes("the page", page, `<meta name="hekira-board" content="http://127.0.0.1:${boardPort}/">`);
      const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)"/i.exec(page);
      if (policy) {
        const connect = policy[1].split(";").map((p) => p.trim()).find((p) => p.startsWith("connect-src"));
        expect("the page's connect-src", connect, `connect-src 'self' http://127.0.0.1:${boardPort}`);
      }
      await driver.open(`${bakedServer.address}?clock=test&date=2027-01-04&today`, View);
      expect("the board found", await driver.evaluate(() => hekiraPage.board.probe.then(() => [hekiraPage.board.present, hekiraPage.board.base])),
        [true, `http://127.0.0.1:${boardPort}/`]);
      // The board's view read once before the post: the post's entry shows
      // after it all the same, whatever a cache kept.
      expect("today's entries before the post", (await boardView()).today.length, 1);
      await driver.evaluate(() => document.getElementById("game").focus());
      await tap("Space");
      await ticks(70);
      const game = await playGame();
      expect("a post offered", game.offered, true);
      const answer = await post("Bea");
      expect("the board's status", answer.status, 201);
      includes("the page", answer.said, "Posted: rank ");
      const view = await boardView();
      expect("today's entries after it", view.today.length, 2);
    });
  }

  await driver.close();
  await stopBoard(running);
  bakedServer.stop();
  plain.stop();
  finish();
})().catch((error) => {
  console.log(`FAIL ${engine}: ${error.stack || error}`);
  process.exit(1);
});

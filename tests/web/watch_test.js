// watch_test.js SITE REPLAY OUT-DIR: sharing a run and watching it in the
// page, in Debian's headless Chromium, against the replay tool's trace and
// pictures of the same record. A failing step is named and leaves a
// screenshot of the page in OUT-DIR.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");
const { readFrame, sameOutsideLabels } = require("./frames.js");
const { readPng } = require("./png.js");

const [site, replay, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: watch_test.js SITE REPLAY OUT-DIR");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-watch-"));
let page = null;
const { step, finish } = namedSteps(outDir, "watch", () => page);

function includes(what, text, part) {
  if (!String(text).includes(part)) throw new Error(`${what} does not say ${JSON.stringify(part)}: ${JSON.stringify(text)}`);
}

const stepTicks = (count) => page.evaluate((n) => hekiraPage.step(n), count);
async function pressOverTick(key) {
  await page.keyboard.down(key);
  await stepTicks(1);
  await page.keyboard.up(key);
}

// Once a seek is done, after the display's next frame, where the watch
// shows what it has played.
const watchState = () => page.evaluate(async () => {
  await hekiraPage.watch.settled();
  await new Promise(requestAnimationFrame);
  return {
    active: hekiraPage.watch.active, tick: hekiraPage.watch.tick, length: hekiraPage.watch.length,
    playing: hekiraPage.watch.playing, counter: document.getElementById("watch-tick").textContent,
    hash: hekiraPage.canvasHash(),
  };
});
const elapse = (ms) => page.evaluate((n) => hekiraPage.elapse(n), ms);

// The replay tool's trace of a record, one object a tick from tick 0.
function traceOf(file, ticks) {
  return execFileSync(replay, ["--keys", file, "--ticks", String(ticks), "--trace", "-"],
    { encoding: "utf8", maxBuffer: 1 << 30, stdio: ["ignore", "pipe", "pipe"] }).trim().split("\n").map((l) => JSON.parse(l));
}

// The watch is at `tick`, its counter says so, and its core's canvas is the
// replay tool's at that tick.
async function atTick(what, trace, tick) {
  const s = await watchState();
  expect(`${what}: the watch's tick`, s.tick, tick);
  expect(`${what}: the counter`, s.counter, `tick ${tick} of ${s.length}`);
  expect(`${what}: the canvas hash against the replay tool's trace (replay --keys FILE --trace -)`,
    s.hash, trace[tick].canvas);
}

// The page's frame against the replay tool's picture of the same tick.
async function frameIsShot(what, record, tick) {
  const shot = path.join(work, `shot-${tick}.png`);
  execFileSync(replay, ["--keys", record, "--ticks", String(tick), "--shot", `${tick}:${shot}`],
    { stdio: ["ignore", "pipe", "pipe"] });
  const frame = await readFrame(page);
  sameOutsideLabels(`the replay tool's picture of tick ${tick} (replay --keys FILE --shot ${tick}:FILE.png)`,
    frame.page, Buffer.from(readPng(shot).rgba), frame.boxes);
}

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const open = async (address, { clipboard = true, before } = {}) => {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 800, height: 800 } });
    if (clipboard) await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    if (before) await context.addInitScript(before);
    page = await context.newPage();
    await page.goto(address);
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
  };
  const shareButton = () => page.getByRole("button", { name: "share this run", exact: true });

  const record = path.join(work, "played.keys");
  let link = "";
  let played = null;
  let midRun = null;

  await step("a game played with real keys is shared as a link", async () => {
    await open(`${server.address}?seed=11&clock=test`);
    await pressOverTick("Space");
    await stepTicks(20);
    await page.keyboard.down("ArrowUp");
    await stepTicks(18);
    await page.keyboard.up("ArrowUp");
    await page.keyboard.down("Space");
    await stepTicks(140);
    // Shared in the middle of the game: the link holds the run to this tick,
    // and the keyboard goes back to the game.
    await shareButton().click();
    await page.waitForFunction(() => document.getElementById("share-status").textContent !== "");
    midRun = { link: await page.evaluate(() => navigator.clipboard.readText()), ticks: await page.evaluate(() => hekiraPage.ticks) };
    expect("the game has the keyboard again", await page.evaluate(() => document.activeElement.id), "game");
    await page.keyboard.up("Space");
    await pressOverTick("Escape");
    await stepTicks(4);
    await pressOverTick("Escape");
    played = await page.evaluate(() => ({ ended: hekiraPage.ended, ticks: hekiraPage.ticks, hash: hekiraPage.canvasHash() }));
    expect("the game ended on the title", played.ended, true);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    await download.saveAs(record);
    await shareButton().click();
    await page.waitForFunction(() => document.getElementById("share-status").textContent !== "");
    includes("the page", await page.textContent("#share-status"), "is on the clipboard");
    link = await page.evaluate(() => navigator.clipboard.readText());
    if (!link.startsWith(`${server.address}#run=`)) throw new Error(`the link is not to the page itself: ${link}`);
    if (link.length > 2000) throw new Error(`the link has ${link.length} characters, more than 2000`);
    expect("the clipboard field stays hidden", await page.isHidden("#share-field"), true);
  });

  const trace = traceOf(record, played ? played.ticks : 0);

  await step("the link, opened in a fresh page, plays the run to its end as the replay tool does", async () => {
    await open(link.replace("/#run=", "/?clock=test#run="));
    const s = await watchState();
    expect("watching, from tick 0", [s.active, s.tick, s.playing], [true, 0, true]);
    expect("the run's length", s.length, played.ticks);
    expect("the game's help is put away", await page.isHidden("#help"), true);
    await page.selectOption("#watch-speed", "8");
    for (let i = 0; i < 100 && (await watchState()).playing; ++i) await elapse(1000);
    await atTick("the end", trace, played.ticks);
    await frameIsShot("the end", record, played.ticks);
    const last = [...trace].reverse().find((line) => line.score !== undefined);
    const result = await page.textContent("#watch-result");
    includes("the end of the run", result, `distance ${last.position}, score ${last.score}`);
    expect("Play this course is offered", await page.isVisible("#watch-course"), true);
    await shareButton().click();
    await page.waitForFunction(() => document.getElementById("share-status").textContent !== "");
    expect("the watched run, shared again", await page.evaluate(() => navigator.clipboard.readText()), link);
    await page.focus("#game");
  });

  await step("pause, one tick, the arrows and the speeds land on their ticks; keys do not reach the game", async () => {
    await page.keyboard.press("Space"); // at the end, Space plays again from the start
    await atTick("played again", trace, 0);
    await elapse(600);
    await atTick("600 ms at 8x", trace, 80);
    await page.keyboard.press("Space");
    await elapse(600);
    await atTick("paused", trace, 80);
    await page.keyboard.press("ArrowRight");
    await atTick("Right arrow", trace, 81);
    await page.click("#watch-step");
    await atTick("the one-tick button", trace, 82);
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await atTick("Left arrow twice", trace, 80);
    // Up held through the ticks below would lift the plane, were it the game's.
    await page.focus("#game");
    await page.keyboard.down("ArrowUp");
    for (const [speed, ms, ticks] of [["2", 600, 20], ["0.25", 960, 4], ["1", 600, 10]]) {
      await page.selectOption("#watch-speed", speed);
      const from = (await watchState()).tick;
      await page.focus("#game");
      await page.keyboard.press("Space");
      await elapse(ms);
      await page.keyboard.press("Space");
      await atTick(`${ms} ms at ${speed}x`, trace, from + ticks);
    }
    await page.keyboard.up("ArrowUp");
    await page.keyboard.press("Minus");
    expect("minus slows down", await page.evaluate(() => hekiraPage.watch.speed), 0.5);
    await page.keyboard.press("Equal");
    expect("plus speeds up", await page.evaluate(() => hekiraPage.watch.speed), 1);
    expect("the page's scroll", await page.evaluate(() => window.scrollY), 0);
  });

  await step("a held key acts once: Space repeating pauses once, Left repeating steps once", async () => {
    await page.focus("#game");
    await page.keyboard.press("Space");
    expect("playing after Space", (await watchState()).playing, true);
    await page.keyboard.down("Space");
    for (let i = 0; i < 5; ++i) await page.keyboard.down("Space"); // the browser's auto-repeats
    await page.keyboard.up("Space");
    const held = await watchState();
    expect("playing after Space held", held.playing, false);
    await page.keyboard.down("ArrowLeft");
    for (let i = 0; i < 5; ++i) await page.keyboard.down("ArrowLeft");
    await page.keyboard.up("ArrowLeft");
    await atTick("Left held", trace, held.tick - 1);
  });

  await step("the scrubber seeks backwards and forwards to any tick", async () => {
    const end = played.ticks;
    for (const tick of [end - 3, 5, 129, 128, 64, 63, end, 0, Math.floor(end / 2)]) {
      await page.evaluate((t) => {
        const scrubber = document.getElementById("watch-scrubber");
        scrubber.value = String(t);
        scrubber.dispatchEvent(new Event("input", { bubbles: true }));
      }, tick);
      await atTick(`a seek to ${tick}`, trace, tick);
    }
    await frameIsShot("after the seeks", record, Math.floor(end / 2));
  });

  await step("Play this course starts a game on the run's seed", async () => {
    await page.evaluate(() => hekiraPage.watch.seek(hekiraPage.watch.length));
    await page.click("#watch-course");
    const s = await page.evaluate(() => ({ seed: hekiraPage.seed, ticks: hekiraPage.ticks, scene: hekiraPage.scene(),
      watching: hekiraPage.watch.active, hash: location.hash }));
    expect("a new game on seed 11, at the title", s, { seed: 11, ticks: 0, scene: 0, watching: false, hash: "" });
    await pressOverTick("Space");
    expect("the game has the keys again", await page.evaluate(() => hekiraPage.scene()), 1);
  });

  await step("a link put in the address of the open page is watched at once", async () => {
    await page.evaluate((hash) => (location.hash = hash), midRun.link.slice(midRun.link.indexOf("#")));
    await page.waitForFunction(() => hekiraPage.watch.active);
    expect("the run shared in the middle of the game ends where it was shared", (await watchState()).length, midRun.ticks);
    await page.evaluate(() => hekiraPage.watch.seek(hekiraPage.watch.length));
    await atTick("its end", trace, midRun.ticks);
  });

  await step("a record file plays, chosen or dropped on the page", async () => {
    await open(`${server.address}?clock=test`);
    await page.setInputFiles("#watch-file", record);
    await page.waitForFunction(() => hekiraPage.watch.active);
    expect("the chosen file's length", (await watchState()).length, played.ticks);
    await page.click("#watch-leave");
    const left = await page.evaluate(() => ({ watching: hekiraPage.watch.active, seed: hekiraPage.seed, ticks: hekiraPage.ticks }));
    if (left.watching || left.seed === 11 || left.ticks !== 0) throw new Error(`back to the game: ${JSON.stringify(left)}, not a new game on a new course`);
    const text = fs.readFileSync(record, "utf8");
    const dropped = await page.evaluateHandle((body) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([body], "dropped.keys", { type: "text/plain" }));
      return transfer;
    }, text);
    await page.dispatchEvent("body", "drop", { dataTransfer: dropped });
    await page.waitForFunction(() => hekiraPage.watch.active);
    await page.evaluate(() => hekiraPage.watch.seek(hekiraPage.watch.length));
    await atTick("the dropped record's end", trace, played.ticks);
    // A file may hold a link instead of a key script.
    await page.click("#watch-leave");
    await page.setInputFiles("#watch-file", { name: "link.txt", mimeType: "text/plain", buffer: Buffer.from(`${link}\n`) });
    await page.waitForFunction(() => hekiraPage.watch.active);
    await page.evaluate(() => hekiraPage.watch.seek(hekiraPage.watch.length));
    await atTick("the end of the link in a file", trace, played.ticks);
    // A record refused while watching leaves the watched run as it was, its
    // events included.
    await page.setInputFiles("#watch-file", { name: "seedless.keys", mimeType: "text/plain", buffer: Buffer.from("1 down esc\n") });
    await page.waitForSelector("#notice", { state: "visible" });
    includes("the notice", await page.textContent("#notice"), "seedless.keys cannot be watched: it names no seed");
    await page.evaluate(() => hekiraPage.watch.seek(1));
    await atTick("the watched run's first tick after a refused file", trace, 1);
  });

  await step("every scenario's script plays in the page as the replay tool plays it", async () => {
    const scenarios = path.join(__dirname, "..", "scenarios");
    for (const name of fs.readdirSync(scenarios).filter((f) => f.endsWith(".keys"))) {
      const file = path.join(scenarios, name);
      if (await page.isVisible("#watch-leave")) await page.click("#watch-leave");
      await page.setInputFiles("#watch-file", file);
      await page.waitForFunction(() => hekiraPage.watch.active);
      const length = (await watchState()).length;
      const replayed = traceOf(file, length);
      for (const tick of [length, Math.floor(length / 2), 1]) {
        await page.evaluate((t) => hekiraPage.watch.seek(t), tick);
        await atTick(`${name}, tick ${tick}`, replayed, Math.min(tick, replayed.length - 1));
      }
    }
  });

  await step("on the real timer the run plays by itself, and waits while the page is hidden", async () => {
    await open(link);
    await page.waitForFunction(() => hekiraPage.watch.tick >= 5, null, { timeout: 20000 });
    const hide = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      document.dispatchEvent(new Event("visibilitychange"));
      return hekiraPage.watch.tick;
    }, hidden);
    const atHide = await hide(true);
    await page.waitForTimeout(400);
    expect("ticks while hidden", await page.evaluate(() => hekiraPage.watch.tick), atHide);
    await hide(false);
    await page.waitForFunction((n) => hekiraPage.watch.tick >= n + 3, atHide, { timeout: 20000 });
    await page.keyboard.press("Space");
    await atTick("paused after playing on its own", trace, await page.evaluate(() => hekiraPage.watch.tick));
  });

  await step("where the clipboard is refused, the link is shown in a field to copy", async () => {
    await open(`${server.address}?seed=11&clock=test`, {
      clipboard: false,
      before: () => Object.defineProperty(navigator, "clipboard", {
        value: { writeText: () => Promise.reject(new DOMException("refused", "NotAllowedError")) },
      }),
    });
    await shareButton().click();
    await page.waitForSelector("#share-field", { state: "visible" });
    includes("the page", await page.textContent("#share-status"), "copy the link from the field");
    const shown = await page.inputValue("#share-field");
    if (!shown.startsWith(`${server.address}#run=`)) throw new Error(`the field holds ${shown}`);
    expect("the field has the focus", await page.evaluate(() => document.activeElement.id), "share-field");
  });

  await step("the link names the page's canonical address; where none can be made, the record is offered", async () => {
    await open(`${server.address}?seed=11&clock=test`);
    await pressOverTick("Space");
    await stepTicks(30);
    const canonical = (href) => page.evaluate((h) => {
      document.querySelectorAll('link[rel="canonical"]').forEach((l) => l.remove());
      const link = document.createElement("link");
      link.rel = "canonical";
      link.href = h;
      document.head.append(link);
    }, href);
    await canonical("https://hekira.example/play/#top");
    await shareButton().click();
    await page.waitForFunction(() => document.getElementById("share-status").textContent.includes("clipboard"));
    const shared = await page.evaluate(() => navigator.clipboard.readText());
    if (!shared.startsWith("https://hekira.example/play/#run=")) throw new Error(`the link names another site: ${shared}`);
    // A site the writer refuses: no link, the reason, and the record to send.
    await canonical("ftp://hekira.example/");
    await page.evaluate(() => (document.getElementById("share-status").textContent = ""));
    await shareButton().click();
    await page.waitForSelector("#share-record");
    includes("the page", await page.textContent("#share-status"), "cannot be shared as a link");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#share-record")]);
    const kept = path.join(work, "offered.keys");
    await download.saveAs(kept);
    expect("the record offered instead", fs.readFileSync(kept, "utf8"), await page.evaluate(() => hekiraPage.record));
  });

  // Each broken link or file: its message, no playback, the game still there.
  // A link's payload: varints (version, seed, end + 1, events), base64url.
  const payload = (bytes) => `#run=${Buffer.from(bytes).toString("base64url")}`;
  const broken = [
    ["a link with nothing after run=", "link", "#run=", "The link cannot be watched: the run link: this link is incomplete or damaged"],
    ["a link that is not base64url", "link", "#run=<img src=x onerror=alert(1)>", "The link cannot be watched: the run link: what follows '#run=' is not a run"],
    ["a link that is no run", "link", "#run=garbage", "what follows '#run=' is not a run of this game"],
    ["a link whose seed is out of range", "link", payload([1, 0x80, 0x80, 0x80, 0x80, 0x10, 0]),
      "its seed 4294967296 is out of range"],
    // A run of 2^24 key-downs from tick 1 at 4096 a tick: far more than 16 MB of script.
    ["a link past the 16 MB a record may have", "link", payload([1, 3, 0, 25, 38, 0x80, 0x80, 0x80, 0x08, 1, 0]),
      "more events than the 16 MB a key script may have"],
    ["a file with a bad line", "file", "# replay: --seed 3\n1 down up\n2 sideways up\n", "broken.keys cannot be watched: line 3"],
    ["a file that names no seed", "file", "1 down up\n", "broken.keys cannot be watched: it names no seed"],
    ["a file whose seed is out of range", "file", "# replay: --seed 4294967296\n1 down up\n", "4294967296"],
    ["a file past the 16 MB a record may have", "file", "#".repeat((16 << 20) + 1), "more than the 16777216 (16 MB)"],
  ];
  for (const [name, kind, content, message] of broken) {
    await step(`${name}: its message, no playback, the page still usable`, async () => {
      if (kind === "link") {
        await open(`${server.address}?clock=test${content}`);
      } else {
        await open(`${server.address}?clock=test`);
        await page.setInputFiles("#watch-file", { name: "broken.keys", mimeType: "text/plain", buffer: Buffer.from(content) });
        await page.waitForSelector("#notice", { state: "visible" });
      }
      includes("the notice", await page.textContent("#notice"), message);
      expect("watching", await page.evaluate(() => hekiraPage.watch.active), false);
      expect("no script ran from it", await page.evaluate(() => document.querySelectorAll("img").length), 0);
      await pressOverTick("Space");
      expect("the game plays", await page.evaluate(() => hekiraPage.scene()), 1);
    });
  }

  await browser.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  finish();
})().catch((error) => {
  console.error(`watch_test: ${error.stack || error}`);
  process.exit(1);
});

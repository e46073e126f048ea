// page_test.js SITE REPLAY OUT-DIR: the page in Debian's Chromium, headless,
// served on 127.0.0.1, driven with real key events. A failing step is named
// and leaves a screenshot of the page in OUT-DIR.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");
const { readFrame, sameOutsideLabels } = require("./frames.js");
const { readPng, readPngBuffer } = require("./png.js");
const { readView, cellsAtCentres, labelsLikeDesktop } = require("./picture_checks.js");

const [site, replay, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: page_test.js SITE REPLAY OUT-DIR");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-page-"));
let page = null;
const { step, finish } = namedSteps(outDir, "page", () => page);
const captions = new Set();

const state = () => page.evaluate(() => ({
  ticks: hekiraPage.ticks, scene: hekiraPage.scene(), ended: hekiraPage.ended, seed: hekiraPage.seed,
  shown: hekiraPage.labels().filter((l) => l.visible).map((l) => l.name),
}));
const stepTicks = (count) => page.evaluate((n) => hekiraPage.step(n), count);
// A key held over one tick: a press and release between two ticks is never seen.
async function pressOverTick(key) {
  await page.keyboard.down(key);
  await stepTicks(1);
  await page.keyboard.up(key);
}

// Steps single ticks until the scene is `scene`, at most `limit` of them.
async function stepUntilScene(scene, limit) {
  const reached = await page.evaluate(([want, most]) => {
    for (let i = 0; i < most && !hekiraPage.ended; ++i) {
      hekiraPage.step(1);
      if (hekiraPage.scene() === want) return true;
    }
    return false;
  }, [scene, limit]);
  if (!reached) throw new Error(`scene ${scene} not reached within ${limit} ticks`);
}

// What the page shows, with the core's own canvas at this tick; every
// caption seen is kept for the face's check.
async function readBack() {
  const shot = await readFrame(page);
  shot.captions.forEach((c) => captions.add(c));
  return shot;
}

// The page against its core at this tick; kept, with what the screen
// shows, to be checked against the replay tool's picture of the same tick
// once the record is downloaded.
const checkpoints = [];
// The ticks run before the Esc that left the goal was pressed.
let escAfter = 0;
async function canvasMatchesCore() {
  const shot = await readBack();
  sameOutsideLabels(`the core's canvas at tick ${shot.tick}`, shot.page, shot.core, shot.boxes);
  const view = await readView((fn, arg) => page.evaluate(fn, arg));
  const cells = cellsAtCentres(readPngBuffer(await page.screenshot()), view.rect, await page.evaluate(() => devicePixelRatio));
  checkpoints.push({ ...shot, view, cells });
  await sameAsWholePresent();
}

// The page shows only what changed at each present; the labels included, it
// must look as a present of everything draws it (both read in one go, so
// that no tick of the real timer falls between them).
async function sameAsWholePresent() {
  const [shown, whole] = (await page.evaluate(() => {
    const read = () => {
      const bytes = document.getElementById("game").getContext("2d").getImageData(0, 0, 640, 480).data;
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(text);
    };
    const before = read();
    hekiraPage.present(true);
    return [before, read()];
  })).map((b) => Buffer.from(b, "base64"));
  for (let i = 0; i < whole.length; i += 4) {
    if (whole.compare(shown, i, i + 4, i, i + 4) !== 0) {
      const at = `(${(i / 4) % 640}, ${Math.floor(i / 4 / 640)})`;
      throw new Error(`pixel ${at} shows ${[...shown.subarray(i, i + 4)]} after the presents of what ` +
        `changed, ${[...whole.subarray(i, i + 4)]} when all is presented`);
    }
  }
}

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const open = async (query, before) => {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 800, height: 600 } });
    if (before) await context.addInitScript(before);
    page = await context.newPage();
    await page.goto(`${server.address}${query}`);
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
  };

  await step("the title shows", async () => {
    await open("?seed=2&clock=test");
    expect("the page's title", await page.title(), "HekiraPlane 1.0");
    const s = await state();
    expect("scene and labels", [s.scene, s.shown], [0, ["lblTitleShade", "lblTitle", "lblCursorKey", "lblJumpKey", "lblCancel"]]);
    expect("the game has the keyboard", await page.evaluate(() => document.activeElement.id), "game");
    await page.focus("#download");
    await page.click("#game");
    expect("a click gives the game the keyboard again", await page.evaluate(() => document.activeElement.id), "game");
    await canvasMatchesCore();
    // The title stands still: its ticks change nothing, so nothing is shown again.
    const presents = await page.evaluate(() => hekiraPage.presents);
    await stepTicks(5);
    expect("presents after five idle ticks", await page.evaluate(() => hekiraPage.presents), presents);
  });

  await step("the labels are drawn in the shipped face", async () => {
    const faces = await page.evaluate(() => [...document.fonts].map((f) => `${f.family} ${f.status}`));
    expect("the page's faces", faces, ["Hekira Label Gothic loaded"]);
    // Drawn in the face, the title's caption is not as wide as in the
    // browser's own sans-serif.
    const widths = await page.evaluate(() => {
      const c = document.createElement("canvas").getContext("2d");
      return ['"Hekira Label Gothic"', "sans-serif"].map((f) => {
        c.font = `bold 96px ${f}`;
        return c.measureText("ﾍｷﾗPlane").width;
      });
    });
    if (widths[0] === widths[1]) throw new Error(`the caption is as wide in the face as without it (${widths[0]})`);
  });

  await step("Space starts a game, and the page does not scroll on it", async () => {
    await page.evaluate(() => window.addEventListener("keydown", (e) => {
      window.lastKeyPrevented = e.defaultPrevented;
      window.lastKeyRepeat = e.repeat;
    }));
    await page.keyboard.down("Space");
    await stepTicks(1);
    expect("prevented", await page.evaluate(() => window.lastKeyPrevented), true);
    await page.keyboard.up("Space");
    const s = await state();
    expect("scene and labels", [s.scene, s.shown], [1, ["lblScore", "lblPosition"]]);
    await canvasMatchesCore();
  });

  await step("holding Up lifts the plane, and a blast follows", async () => {
    await page.keyboard.down("ArrowUp");
    await stepTicks(25);
    await page.keyboard.up("ArrowUp");
    await stepUntilScene(2, 100);
    await canvasMatchesCore();
  });

  await step("left alone, the plane reaches the goal; Esc brings the title back", async () => {
    await stepUntilScene(3, 3000);
    await stepTicks(3);
    await canvasMatchesCore();
    expect("the goal's labels", (await state()).shown, ["lblScore", "lblPosition", "lblHekira"]);
    escAfter = (await state()).ticks;
    await pressOverTick("Escape");
    expect("scene", (await state()).scene, 0);
    await canvasMatchesCore();
  });

  await step("the downloaded record replays to the same end and the same pictures", async () => {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const file = path.join(work, download.suggestedFilename());
    await download.saveAs(file);
    const text = fs.readFileSync(file, "utf8");
    const lines = text.trimEnd().split("\n");
    expect("its first line", lines[0], "# replay: --seed 2");
    const s = await page.evaluate(() => ({ ticks: hekiraPage.ticks, hash: hekiraPage.canvasHash(), scene: hekiraPage.scene() }));
    expect("its last line, the ticks run", lines[lines.length - 1], `${s.ticks} end`);
    // A key pressed after N ticks comes before tick N + 1, as the replay tool reads it.
    if (!lines.includes(`${escAfter + 1} down esc`)) {
      throw new Error(`the Esc pressed after tick ${escAfter} is not written '${escAfter + 1} down esc': ${lines.filter((l) => l.endsWith("esc"))}`);
    }
    // No --ticks: the record's end line gives them.
    const trace = execFileSync(replay, ["--keys", file, "--trace", "-"],
      { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] })
      .trim().split("\n").map((l) => JSON.parse(l));
    const last = trace[trace.length - 1];
    // Every picture the page showed, against the replay tool's of that tick.
    const shots = checkpoints.map((c) => path.join(work, `tick-${c.tick}.png`));
    execFileSync(replay, ["--keys", file,
      ...checkpoints.flatMap((c, i) => ["--shot", `${c.tick}:${shots[i]}`])], { stdio: ["ignore", "pipe", "pipe"] });
    checkpoints.forEach((c, i) => sameOutsideLabels(`the replay tool's picture of tick ${c.tick}`,
      c.page, Buffer.from(readPng(shots[i]).rgba), c.boxes));
    // Inside the labels' boxes, the text on the screen where the desktop puts it.
    checkpoints.forEach((c, i) => labelsLikeDesktop(c.cells, readPng(shots[i]).rgba, c.view));
    checkpoints.length = 0;
    expect("the replay's last tick, scene and canvas", [last.tick, last.scene, last.canvas], [s.ticks, s.scene, s.hash]);
    // The Up arrow the browser sent lifted the plane while it was held.
    const from = Number(/^(\d+) down up$/m.exec(text)[1]);
    const held = trace.slice(from, from + 16).map((l) => l.planeY);
    if (!(held[held.length - 1] < held[0])) throw new Error(`the plane did not climb under Up: planeY ${held}`);
  });

  await step("Esc on the title ends the game; Space starts a new one on the address's seed", async () => {
    // Space and Esc together: the game starts (the stage clears the canvas
    // to blue) and ends in the same tick, which the page does not show.
    const presents = await page.evaluate(() => hekiraPage.presents);
    await page.keyboard.down("Space");
    await pressOverTick("Escape");
    await page.keyboard.up("Space");
    expect("ended", (await state()).ended, true);
    expect("the message shown", await page.isVisible("#ended"), true);
    expect("presents in the tick that ended", await page.evaluate(() => hekiraPage.presents), presents);
    const corner = await page.evaluate(() => [...document.getElementById("game").getContext("2d").getImageData(0, 0, 1, 1).data]);
    expect("the title's black still shown", corner, [0, 0, 0, 255]);
    // The Space still held from before the end is the key's auto-repeat.
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { code: "Space", key: " ", repeat: true })));
    expect("an auto-repeated Space leaves the end", (await state()).ended, true);
    await page.keyboard.press("Space");
    const after = await state();
    expect("a new run at the title on seed 2", [after.ended, after.ticks, after.scene, after.seed], [false, 0, 0, 2]);
    expect("the seed shown", await page.textContent("#seed"), "\u00b7 seed 2");
    expect("the record starts again", await page.evaluate(() => hekiraPage.record), "# replay: --seed 2\n0 end\n");
    await pressOverTick("Escape");
    await page.click("#new-game");
    expect("the button starts a new run", (await state()).ended, false);
  });

  await step("held keys are released when the page loses the focus", async () => {
    await page.keyboard.down("ArrowUp");
    await page.keyboard.down("KeyZ");
    await page.evaluate(() => window.dispatchEvent(new Event("blur")));
    const lines = (await page.evaluate(() => hekiraPage.record)).trim().split("\n").slice(1);
    expect("the record", lines, ["1 down up", "1 down 90", "1 up up", "1 up 90", "0 end"]);
    await page.keyboard.up("ArrowUp");
    await page.keyboard.up("KeyZ");
  });

  await step("a held key's auto-repeat reaches the game as key-downs", async () => {
    // A second down of a held key is the browser's auto-repeat.
    for (let i = 0; i < 3; ++i) await page.keyboard.down("ArrowUp");
    expect("the last one was a repeat", await page.evaluate(() => window.lastKeyRepeat), true);
    await page.keyboard.up("ArrowUp");
    const lines = (await page.evaluate(() => hekiraPage.record)).trim().split("\n").slice(-5, -2);
    expect("the record", lines, ["1 down up", "1 down up", "1 down up"]);
  });

  await step("without a seed in the address, a new game has a new seed", async () => {
    await open("?clock=test");
    const before = await state();
    await pressOverTick("Escape");
    await page.keyboard.press("Space");
    const after = await state();
    if (after.ended || after.seed === before.seed) throw new Error(`the new game: ${JSON.stringify(after)}, before ${before.seed}`);
    expect("the seed shown", await page.textContent("#seed"), `\u00b7 seed ${after.seed}`);
  });

  for (const [query, message] of [["?seed=abc", '"abc" is not a seed'], ["?seed=4294967296", '"4294967296" is not a seed'], ["?seed=-1", '"-1" is not a seed']]) {
    await step(`a bad seed (${query}) is named and a clock seed used`, async () => {
      await open(`${query}&clock=test`);
      const notice = await page.textContent("#notice");
      if (!notice.includes(message)) throw new Error(`the notice says ${JSON.stringify(notice)}`);
      const seed = (await state()).seed;
      if (!notice.includes(`seed ${seed} from the clock`)) throw new Error(`the notice does not name seed ${seed}: ${notice}`);
    });
  }
  await step("the highest seed plays", async () => {
    await open("?seed=4294967295&clock=test");
    expect("seed and notice", [(await state()).seed, await page.isHidden("#notice")], [4294967295, true]);
  });

  await step("the real timer ticks, pauses while hidden and runs one tick on return", async () => {
    await open("?seed=5");
    await page.keyboard.down("Space");
    await page.waitForFunction(() => hekiraPage.scene() === 1, null, { timeout: 20000 });
    await page.keyboard.up("Space");
    await page.waitForFunction(() => hekiraPage.ticks >= 8, null, { timeout: 20000 });
    const hide = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      document.dispatchEvent(new Event("visibilitychange"));
      return hekiraPage.ticks;
    }, hidden);
    const atHide = await hide(true);
    await page.waitForTimeout(400);
    expect("ticks while hidden", await page.evaluate(() => hekiraPage.ticks), atHide);
    await hide(false);
    await page.waitForFunction((n) => hekiraPage.ticks >= n + 3, atHide, { timeout: 20000 });
    // No two ticks back to back: at least half a period apart, however late.
    const times = await page.evaluate(() => hekiraPage.tickTimes);
    const gaps = times.slice(1).map((t, i) => t - times[i]);
    const short = gaps.filter((g) => g < 30);
    if (short.length) throw new Error(`ticks closer than half a period: ${short.map((g) => g.toFixed(1))} ms`);
    await canvasMatchesCore();
  });

  await step("the real timer's median period is 60 ms", async () => {
    await open("?seed=6");
    // Each tick seen as the tick count changes, by a loop of messages that
    // lets the timer in between and looks again at once.
    const periods = await page.evaluate(() => new Promise((resolve) => {
      const seen = [];
      let last = hekiraPage.ticks;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        if (hekiraPage.ticks !== last) {
          last = hekiraPage.ticks;
          seen.push(performance.now());
        }
        if (seen.length > 21) resolve(seen.slice(1).map((t, i) => t - seen[i]));
        else channel.port2.postMessage(0);
      };
      channel.port2.postMessage(0);
    }));
    const median = [...periods].sort((a, b) => a - b)[periods.length >> 1];
    if (Math.abs(median - 60) > 1) {
      throw new Error(`median period ${median.toFixed(2)} ms over ${periods.length} ticks, not 60 ms within 1 ms: ${periods.map((p) => p.toFixed(1)).join(" ")}`);
    }
  });

  await step("labels have a glyph for every character they showed", async () => {
    const missing = execFileSync("/usr/bin/python3", ["-c", `
import sys
from fontTools.ttLib import TTFont
cmap = TTFont(sys.argv[1]).getBestCmap()
print("".join(sorted({c for c in sys.argv[2] if ord(c) not in cmap})))`,
    path.join(site, "hekira-label-gothic.woff2"), [...captions].join("")], { encoding: "utf8" }).trim();
    expect(`characters missing from the face (captions seen: ${[...captions].join(" | ")})`, missing, "");
  });

  // A modified IPA font may not carry the original's name and must ship with
  // its licence.
  await step("the face ships under a name of its own, beside its licence", async () => {
    const names = execFileSync("/usr/bin/python3", ["-c", `
import sys
from fontTools.ttLib import TTFont
print(sorted({r.toUnicode() for r in TTFont(sys.argv[1])["name"].names if r.nameID in (1, 3, 4, 6)}))`,
    path.join(site, "hekira-label-gothic.woff2")], { encoding: "utf8" }).trim();
    if (/IPA/i.test(names)) {
      throw new Error(`the face is named like the original: ${names}`);
    }
    const licence = await page.request.get(`${server.address}IPA_Font_License_Agreement_v1.0.txt`);
    expect("the licence is served", licence.status(), 200);
    if (!(await licence.text()).includes("IPA Font License Agreement v1.0")) throw new Error("the licence file lacks its text");
    expect("the note on the face is served", (await page.request.get(`${server.address}FONT.txt`)).status(), 200);
  });

  await step("the footer links to the game's licence, which the folder carries", async () => {
    const href = await page.getAttribute("footer a#licence", "href");
    const licence = await page.request.get(new URL(href, server.address).href);
    expect("the licence is served", licence.status(), 200);
    expect("the licence is the game's", await licence.text(), fs.readFileSync(path.join(__dirname, "../../LICENSE"), "utf8"));
  });

  await step("Tab moves to the page's links and the next key of the game comes back to it", async () => {
    await open("?seed=2&clock=test");
    await page.evaluate(() => window.addEventListener("keydown", (e) => (window.lastKeyPrevented = e.defaultPrevented)));
    const focused = () => page.evaluate(() => document.activeElement.id);
    await page.keyboard.press("Tab");
    expect("after Tab", await focused(), "download");
    await page.keyboard.press("Tab");
    expect("after a second Tab", await focused(), "today");
    await page.keyboard.press("Shift+Tab");
    expect("after Shift+Tab", await focused(), "download");
    await page.keyboard.down("ArrowUp");
    expect("after Up", await focused(), "game");
    expect("Up prevented", await page.evaluate(() => window.lastKeyPrevented), true);
    await page.keyboard.up("ArrowUp");
    const lines = (await page.evaluate(() => hekiraPage.record)).trim().split("\n").slice(1, -1);
    expect("the keys the game had", lines.filter((l) => !/ 9$/.test(l) && !/ 16$/.test(l)), ["1 down up", "1 up up"]);
  });

  await step("the labels are the same where the engine gives no fontBoundingBoxAscent", async () => {
    const layer = () => page.evaluate(() => {
      const c = document.getElementById("labels");
      const bytes = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let sum = 0;
      let drawn = 0;
      for (let i = 3; i < bytes.length; i += 4) {
        sum = (sum * 31 + bytes[i] + bytes[i - 1] * 7) >>> 0;
        drawn += bytes[i] !== 0;
      }
      return { sum, drawn };
    });
    await open("?seed=2&clock=test");
    const measured = await layer();
    await open("?seed=2&clock=test", () => delete TextMetrics.prototype.fontBoundingBoxAscent);
    expect("fontBoundingBoxAscent gone", await page.evaluate(() => "fontBoundingBoxAscent" in TextMetrics.prototype), false);
    const fallen = await layer();
    if (!measured.drawn) throw new Error("no label was drawn at all");
    expect("the label layer (alpha and colour digest, pixels drawn)", fallen, measured);
  });

  await step("the full-screen control puts the page full screen and back", async () => {
    await page.click("#full-screen");
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, null, { timeout: 5000 });
    // Its name follows the fullscreenchange event, which comes a frame later.
    await page.waitForFunction(() => document.getElementById("full-screen").textContent === "Leave full screen", null, { timeout: 5000 });
    await page.click("#full-screen");
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 5000 });
    await page.waitForFunction(() => document.getElementById("full-screen").textContent === "Full screen", null, { timeout: 5000 });
  });

  await step("the page is installable: its manifest, icons and favicon", async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await page.context().newCDPSession(page);
    const manifest = await cdp.send("Page.getAppManifest");
    expect("manifest errors", manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    expect("names, display, orientation", [parsed.name, parsed.short_name, parsed.display, parsed.orientation],
      ["HekiraPlane", "HekiraPlane", "fullscreen", "landscape"]);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    // A test's browser context is always private: that one error is the test's.
    expect("installability errors", installabilityErrors.filter((e) => e.errorId !== "in-incognito"), []);
    const icons = [...parsed.icons, { src: "icon-64.png", sizes: "64x64", purpose: "favicon" }];
    expect("the favicon", await page.evaluate(() => document.querySelector("link[rel=icon]").getAttribute("href")), "icon-64.png");
    for (const icon of icons) {
      const response = await page.request.get(`${server.address}${icon.src}`);
      const body = await response.body();
      expect(`${icon.src}: status and type`, [response.status(), response.headers()["content-type"]], [200, "image/png"]);
      expect(`${icon.src}: its size`, `${body.readUInt32BE(16)}x${body.readUInt32BE(20)}`, icon.sizes);
    }
    if (!parsed.icons.some((i) => i.purpose === "maskable")) throw new Error("no maskable icon");
  });

  await step("opened from a file, the page says how to serve it", async () => {
    const context = await browser.newContext();
    page = await context.newPage();
    await page.goto(`file://${path.resolve(site, "index.html")}`);
    const help = await page.textContent("#help");
    if (!help.includes("serve this folder over HTTP: make run-web, or any static web server")) throw new Error(`the page says ${JSON.stringify(help)}`);
  });

  await step("without a canvas the page says so in one line", async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => (HTMLCanvasElement.prototype.getContext = () => null));
    page = await context.newPage();
    await page.goto(server.address);
    const help = await page.textContent("#help");
    if (!help.includes("needs a canvas")) throw new Error(`the page says ${JSON.stringify(help)}`);
  });

  await step("without WebAssembly the page says so in one line", async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => delete window.WebAssembly);
    page = await context.newPage();
    await page.goto(server.address);
    const help = await page.textContent("#help");
    if (!help.includes("needs WebAssembly")) throw new Error(`the page says ${JSON.stringify(help)}`);
  });

  await browser.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  finish();
})().catch((error) => {
  console.error(`page_test: ${error.stack || error}`);
  process.exit(1);
});

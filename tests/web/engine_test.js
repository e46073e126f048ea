// engine_test.js ENGINE SITE REPLAY OUT-DIR: the page in one browser engine
// (chromium, firefox or webkit), served on 127.0.0.1 and driven with the
// engine's own key events: the title, a game started and the plane lifted,
// the labels' face, the picture against the core at several device scales,
// and the picture inside the viewport on the screens of the day. A failing
// step names the engine and the step and leaves a screenshot in OUT-DIR.
// An engine that is not installed skips the test (status 77).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { servePage } = require("./browser.js");
const { openEngine, SkipEngine, SkipStep } = require("./engines.js");
const { readView, checkPicture, desktopShot, labelsLikeDesktop, pictureInViewport, screens } = require("./picture_checks.js");

const [engine, site, replay, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: engine_test.js chromium|firefox|webkit SITE REPLAY OUT-DIR");
  process.exit(2);
}
const prefix = `web-${engine}-test-`;
for (const old of fs.existsSync(outDir) ? fs.readdirSync(outDir) : []) {
  if (old.startsWith(prefix) && old.endsWith(".png")) fs.rmSync(path.join(outDir, old));
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), `hekira-${engine}-`));
let driver = null;
let failed = 0;

async function step(name, body) {
  try {
    await body();
    console.log(`ok ${driver.name}: ${name}`);
  } catch (error) {
    if (error instanceof SkipStep) {
      console.log(`skip ${driver.name}: ${name}: ${error.message}`);
      return;
    }
    failed++;
    const shot = path.join(outDir, `${prefix}${name.replace(/[^a-z0-9]+/gi, "-")}.png`);
    let kept = "";
    try {
      fs.writeFileSync(shot, await driver.screenshot());
      kept = `; the page as it was: ${shot}`;
    } catch (_) {}
    console.log(`FAIL ${driver.name}: ${name}: ${error.message}${kept}`);
  }
}

function expect(what, actual, expected) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

const stepTicks = (count) => driver.evaluate((n) => hekiraPage.step(n), count);
const shownNow = () => driver.evaluate(() => [hekiraPage.scene(), hekiraPage.labels().filter((l) => l.visible).map((l) => l.name)]);

// The screenshot against the core's canvas, and its labels against the
// desktop's client image of the same tick.
async function pictureAndLabels() {
  const view = await readView(driver.evaluate);
  const cells = checkPicture(await driver.screenshot(), view, driver.deviceScale());
  labelsLikeDesktop(cells, desktopShot(replay, view.record, view.tick, work), view);
}

// Started from the title on the test clock, a few ticks into the stage.
async function openStage(address, view) {
  await driver.open(address, view);
  await driver.key(true, "Space");
  await stepTicks(1);
  await driver.key(false, "Space");
  await stepTicks(8);
  expect("the scene after Space and nine ticks", (await shownNow())[0], 1);
}

(async () => {
  try {
    driver = await openEngine(engine);
  } catch (error) {
    if (!(error instanceof SkipEngine)) throw error;
    console.log(`SKIP: ${error.message}`);
    process.exit(77);
  }
  const server = await servePage(site);
  const address = `${server.address}?seed=2&clock=test`;
  const desk = { width: 800, height: 600, scale: 1 };

  await step("the title shows, the core's picture with the desktop's labels", async () => {
    await driver.open(address, desk);
    expect("the page's title", await driver.evaluate(() => document.title), "HekiraPlane 1.0");
    expect("scene and labels", await shownNow(),
      [0, ["lblTitleShade", "lblTitle", "lblCursorKey", "lblJumpKey", "lblCancel"]]);
    await pictureAndLabels();
  });

  await step("the labels' face has a glyph for every character they show", async () => {
    // A character the face lacks is drawn from the fallback face, so its
    // width follows the fallback named after the face.
    const missing = await driver.evaluate(async () => {
      await document.fonts.ready;
      const c = document.createElement("canvas").getContext("2d");
      const text = hekiraPage.labels().map((l) => l.caption).join("") + "0123456789cm";
      const width = (ch, fallback) => {
        c.font = `bold 24px "Hekira Label Gothic", ${fallback}`;
        return c.measureText(ch).width;
      };
      return [...new Set(text)].filter((ch) => width(ch, "monospace") !== width(ch, "serif")).join("");
    });
    expect("characters drawn from a fallback face", missing, "");
  });

  await step("Space starts a game: the core's picture with the desktop's labels", async () => {
    await driver.key(true, "Space");
    await stepTicks(1);
    await driver.key(false, "Space");
    expect("scene and labels", await shownNow(), [1, ["lblScore", "lblPosition"]]);
    await stepTicks(5);
    await pictureAndLabels();
  });

  await step("holding Up lifts the plane, as the replay tool plays the page's record", async () => {
    await driver.key(true, "ArrowUp");
    await stepTicks(16);
    await driver.key(false, "ArrowUp");
    const view = await readView(driver.evaluate);
    const keys = path.join(work, "lift.keys");
    fs.writeFileSync(keys, view.record);
    const trace = execFileSync(replay, ["--keys", keys, "--ticks", String(view.tick), "--trace", "-"],
      { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] }).trim().split("\n").map((l) => JSON.parse(l));
    const from = Number(/^(\d+) down up$/m.exec(view.record)[1]);
    const held = trace.slice(from, from + 16).map((l) => l.planeY);
    if (!(held[held.length - 1] < held[0])) throw new Error(`the plane did not climb under Up: planeY ${held}`);
    expect("the replay's last tick and canvas", [trace[trace.length - 1].tick, trace[trace.length - 1].canvas], [view.tick, view.hash]);
  });

  // WebKitGTK's device scale is whole (GDK_SCALE); a fractional one there is
  // the browser's zoom.
  const fractional = engine === "webkit" ? { width: 833, height: 666, zoom: 1.2 } : { width: 1000, height: 800, scale: 1.5 };
  for (const [name, view] of [["at twice the device scale", { ...desk, scale: 2 }], ["at a fractional scale", fractional]]) {
    await step(`${name}, the picture is the core's, unsmoothed`, async () => {
      await openStage(address, view);
      await pictureAndLabels();
    });
  }

  for (const screen of screens) {
    await step(`on a ${screen.name} (${screen.width} x ${screen.height}), the picture is inside the viewport`, async () => {
      // MiniBrowser's window is no narrower than its toolbar (447 px): a
      // phone's width there is the browser zoomed in on a wider window.
      await driver.open(address, engine === "webkit" && screen.width < 447 ? { ...screen, zoom: 1.2 } : screen);
      pictureInViewport(await readView(driver.evaluate));
    });
  }

  await driver.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  console.log(failed ? `${failed} step(s) failed in ${driver.name}` : `ok: every step in ${driver.name}`);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(`engine_test ${engine}: ${error.stack || error}`);
  process.exit(1);
});

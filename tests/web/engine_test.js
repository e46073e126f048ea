// engine_test.js ENGINE SITE REPLAY OUT-DIR: the page in Firefox or WebKit,
// served on 127.0.0.1 and driven with the engine's own key and touch
// events: the title, a game started and the plane lifted by keys and by the
// touch controls, the labels' face, the picture and the labels against the
// core and the desktop at several device scales, a run's link watched, and
// the page fitting the screens of page_checks.js. A failing step names the
// engine and the step and leaves a screenshot in OUT-DIR. An engine that is
// not installed skips the test (status 77).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { servePage } = require("./browser.js");
const { openEngine, SkipEngine } = require("./engines.js");
const { playedRun } = require("./played_run.js");
const { readView, checkPicture, desktopShot, labelsLikeDesktop } = require("./picture_checks.js");
const { Screens, Phone, pageFacts, fitsEveryScreen } = require("./page_checks.js");

const [engine, site, replay, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: engine_test.js firefox|webkit SITE REPLAY OUT-DIR");
  process.exit(2);
}
const prefix = `web-${engine}-test-`;
for (const old of fs.existsSync(outDir) ? fs.readdirSync(outDir) : []) {
  if (old.startsWith(prefix) && old.endsWith(".png")) fs.rmSync(path.join(outDir, old));
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), `hekira-${engine}-`));
let driver = null;
let failed = 0;
// A step that this engine cannot take here.
class SkipStep extends Error {}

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

// The screenshot against the core's canvas (at `times` device pixels a
// pixel, if given), and its labels against the desktop's client image of
// the same tick.
async function pictureAndLabels(times) {
  const view = await readView(driver.evaluate);
  const cells = checkPicture(await driver.screenshot(), view, driver.deviceScale(), times);
  labelsLikeDesktop(cells, desktopShot(replay, view.record, view.tick, work), view);
}

// The plane climbs over the `count` ticks from tick `from` when the replay
// tool plays the page's record, which ends on the page's canvas.
function planeClimbs(view, from, count) {
  const keys = path.join(work, "climb.keys");
  fs.writeFileSync(keys, view.record);
  const trace = execFileSync(replay, ["--keys", keys, "--trace", "-"], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] })
    .trim().split("\n").map((l) => JSON.parse(l));
  const held = trace.slice(from, from + count).map((l) => l.planeY);
  if (!(held[held.length - 1] < held[0])) throw new Error(`the plane did not climb: planeY ${held}`);
  const last = trace[trace.length - 1];
  expect("the replay's last tick and canvas", [last.tick, last.canvas], [view.tick, view.hash]);
}

// WebKitGTK cannot be given a phone's width (its window is no narrower
// than its toolbar) but through its zoom.
const viewOf = (screen) => ({
  width: screen.width, height: screen.height, scale: screen.dpr,
  zoom: engine === "webkit" && screen.width < 447 ? 1.2 : undefined,
});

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
  // Room for the picture at 640 x 480 CSS pixels, with the page's margins.
  const desk = { width: 656, height: 600, scale: 1 };

  await step("the title shows, the core's picture with the desktop's labels", async () => {
    await driver.open(address, desk);
    expect("the page's title", await driver.evaluate(() => document.title), "HekiraPlane 1.0");
    expect("scene and labels", await shownNow(),
      [0, ["lblTitleShade", "lblTitle", "lblCursorKey", "lblJumpKey", "lblCancel"]]);
    await pictureAndLabels(1);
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
    await pictureAndLabels(1);
  });

  await step("holding Up lifts the plane, as the replay tool plays the page's record", async () => {
    await driver.key(true, "ArrowUp");
    await stepTicks(16);
    await driver.key(false, "ArrowUp");
    const view = await readView(driver.evaluate);
    planeClimbs(view, Number(/^(\d+) down up$/m.exec(view.record)[1]), 16);
  });

  await step("on a phone a touch brings out the controls; Jump starts, holding Climb lifts the plane", async () => {
    if (!driver.touchDown) {
      throw new SkipStep("WebKitGTK's WebDriver turns touch actions into the mouse's (its touch input is built for iOS alone), and Xvfb has no touch screen");
    }
    await driver.open(address, viewOf(Phone));
    let f = await driver.evaluate(pageFacts);
    expect("the controls before any touch, and their names", [f.controls, f.names], [null, ["Climb", "Jump", "Back"]]);
    await driver.touchDown(1, f.picture.left + f.picture.width / 2, f.picture.top + f.picture.height / 2);
    await driver.touchUp(1);
    await stepTicks(1);
    f = await driver.evaluate(pageFacts);
    if (!f.controls) throw new Error("a touch on the picture did not bring the controls out");
    const centre = (box) => [box.left + box.width / 2, box.top + box.height / 2];
    await driver.touchDown(2, ...centre(f.controls.jump));
    await stepTicks(1);
    await driver.touchUp(2);
    expect("the scene after Jump", (await shownNow())[0], 1);
    // Climb held, and a second finger taps Jump meanwhile.
    await driver.touchDown(3, ...centre(f.controls.climb));
    await stepTicks(12);
    await driver.touchDown(4, ...centre(f.controls.jump));
    await stepTicks(1);
    await driver.touchUp(4);
    await stepTicks(1);
    await driver.touchUp(3);
    const view = await readView(driver.evaluate);
    expect("the record", view.record.trim().split("\n").slice(1, -1),
      ["2 down space", "3 up space", "3 down up", "15 down space", "16 up space", "17 up up"]);
    planeClimbs(view, 3, 12);
  });

  // WebKitGTK's device scale is whole (GDK_SCALE); a fractional one there is
  // the browser's zoom.
  const fractional = engine === "webkit" ? { width: 833, height: 666, zoom: 1.2 } : { width: 1000, height: 800, scale: 1.5 };
  for (const [name, view, times] of [["at twice the device scale", { ...desk, scale: 2 }, 2], ["at a fractional scale", fractional]]) {
    await step(`${name}, the picture is the core's, unsmoothed`, async () => {
      await openStage(address, view);
      await pictureAndLabels(times);
    });
  }

  await step("a run's link plays in watch mode, seeking to the replay tool's ticks; Space plays and pauses", async () => {
    const record = path.join(work, "watched.keys");
    fs.writeFileSync(record, playedRun(600));
    const run = (...args) => execFileSync(replay, args, { encoding: "utf8", maxBuffer: 1 << 28, stdio: ["ignore", "pipe", "pipe"] });
    const link = run("--link", record, "--site", server.address).trim();
    const trace = run("--keys", record, "--trace", "-").trim().split("\n").map((l) => JSON.parse(l));
    await driver.open(link.replace("/#run=", "/?clock=test#run="), desk);
    const ticks = [600, 129, 5, 64, 300];
    const seen = await driver.evaluate(async (wanted) => {
      const out = [];
      for (const t of wanted) {
        await hekiraPage.watch.seek(t);
        out.push([hekiraPage.watch.tick, hekiraPage.canvasHash()]);
      }
      return out;
    }, ticks);
    expect("the ticks and canvas hashes after each seek (replay --keys FILE --trace -)", seen,
      ticks.map((t) => [t, trace[t].canvas]));
    // Paused since the seek to its end; Space plays on, and pauses again.
    await driver.evaluate(() => document.getElementById("game").focus());
    for (const playing of [true, false]) {
      await driver.key(true, "Space");
      await driver.key(false, "Space");
      expect("playing after Space", await driver.evaluate(() => hekiraPage.watch.playing), playing);
    }
  });

  await step("the page fits every screen", async () => {
    // Touch where the engine has it: the layout with the controls out too.
    const screens = Object.fromEntries(Object.entries(Screens).map(([name, screen]) => [name, { ...screen, touch: screen.touch && !!driver.touchDown }]));
    // The page lays itself out again, in the next frame, when its help line
    // takes its final height: the checks look once that frame is drawn.
    const open = async (query, screen) => {
      await driver.open(`${server.address}${query}`, viewOf(screen));
      await driver.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    };
    await fitsEveryScreen({ ...driver, open }, screens);
  });

  await driver.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  console.log(failed ? `${failed} step(s) failed in ${driver.name}` : `ok: every step in ${driver.name}`);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(`engine_test ${engine}: ${error.stack || error}`);
  process.exit(1);
});

// watch_touch_test.js SITE REPLAY OUT-DIR: watching a run on phones in
// Debian's headless Chromium, by touch: the game's Climb, Jump and Back stay
// away, the playback's controls are a finger's size, fit the screen (a 360 px
// wide one held upright among them) and steer the playback, tapped. A
// failing step is named and leaves a screenshot of the page in OUT-DIR.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");

const [site, replay, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: watch_touch_test.js SITE REPLAY OUT-DIR");
  process.exit(2);
}
let page = null;
const { step, finish } = namedSteps(outDir, "watch-touch", () => page);

// The phones, upright and on their side.
const Phones = {
  "360 x 740 upright": { width: 360, height: 740, dpr: 3 },
  "390 x 844 upright": { width: 390, height: 844, dpr: 3 },
  "740 x 360 on its side": { width: 740, height: 360, dpr: 3 },
};
const Controls = ["#watch-play", "#watch-back", "#watch-step", "#watch-speed", "#watch-scrubber", "#watch-tick", "#watch-leave"];

// Once a seek is done: where each control is, whether it is shown, and
// what overflows.
const facts = () => page.evaluate(async (names) => {
  await hekiraPage.watch.settled();
  const box = (el) => {
    const b = el.getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height, shown: b.width > 0 && getComputedStyle(el).display !== "none" };
  };
  return {
    boxes: Object.fromEntries(names.map((n) => [n, box(document.querySelector(n))])),
    game: ["#climb", "#jump", "#back"].map((n) => box(document.querySelector(n)).shown),
    counter: { text: document.getElementById("watch-tick").textContent, overflows: document.getElementById("watch-tick").scrollWidth > document.getElementById("watch-tick").clientWidth + 0.5 },
    pageWidth: document.documentElement.scrollWidth,
    tick: hekiraPage.watch.tick, playing: hekiraPage.watch.playing,
  };
}, Controls);

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-watch-touch-"));
  const server = await servePage(site);
  const browser = await launchChromium();
  // A run of 174 ticks: "tick 25 of 174" is what the counter says below.
  const record = path.join(work, "run.keys");
  fs.writeFileSync(record, "# replay: --seed 5\n1 down space\n3 up space\n20 down up\n60 up up\n174 end\n");
  const link = execFileSync(replay, ["--link", record, "--site", server.address], { encoding: "utf8" }).trim();

  for (const [name, phone] of Object.entries(Phones)) {
    await step(`${name}: the playback's controls, tapped, not the game's`, async () => {
      const context = await browser.newContext({
        viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: phone.dpr, isMobile: true, hasTouch: true,
      });
      page = await context.newPage();
      await page.goto(link.replace("/#run=", "/?clock=test#run="));
      await page.waitForFunction(() => window.hekiraPage && hekiraPage.watch && hekiraPage.watch.active, null, { timeout: 20000 });
      await page.touchscreen.tap(phone.width / 2, 20); // the first touch, on the picture
      await page.evaluate(() => hekiraPage.watch.seek(25));
      await page.evaluate(() => new Promise(requestAnimationFrame));
      const f = await facts();
      expect("the game's Climb, Jump and Back shown", f.game, [false, false, false]);
      expect("the counter", f.counter.text, "tick 25 of 174");
      if (f.counter.overflows) throw new Error("the counter's text runs past its box");
      if (f.pageWidth > phone.width) throw new Error(`the page is ${f.pageWidth} px wide on a ${phone.width} px screen`);
      for (const [control, b] of Object.entries(f.boxes)) {
        if (!b.shown) throw new Error(`${control} is not shown`);
        if (b.left < -0.5 || b.top < -0.5 || b.left + b.width > phone.width + 0.5 || b.top + b.height > phone.height + 0.5) {
          throw new Error(`${control} ${JSON.stringify(b)} is not inside the ${phone.width} x ${phone.height} screen`);
        }
        if (control !== "#watch-tick" && control !== "#watch-leave" && b.height < 44) {
          throw new Error(`${control} is ${b.height} px high, less than a finger's 44`);
        }
      }
      // Upright, the scrubber sits in the lower half, where a thumb reaches.
      const scrubber = f.boxes["#watch-scrubber"];
      if (phone.height > phone.width && scrubber.top < phone.height / 2) {
        throw new Error(`the scrubber's top is at ${scrubber.top} of ${phone.height}, out of a thumb's reach`);
      }
      // Taps steer the playback.
      await page.tap("#watch-play");
      expect("playing after a tap on Pause", (await facts()).playing, false);
      await page.tap("#watch-back");
      expect("a tap on one tick back", (await facts()).tick, 24);
      await page.tap("#watch-step");
      await page.tap("#watch-step");
      expect("two taps on one tick on", (await facts()).tick, 26);
      await page.selectOption("#watch-speed", "2");
      expect("the speed picked", await page.evaluate(() => hekiraPage.watch.speed), 2);
      // Back to the game: its own controls again, the watch's gone.
      await page.tap("#watch-leave");
      const back = await facts();
      expect("the game's controls after watching", back.game, [true, true, true]);
      await context.close();
    });
  }

  await browser.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  finish();
})().catch((error) => {
  console.error(`watch_touch_test: ${error.stack || error}`);
  process.exit(1);
});

// page_bench.js SITE: the page's figures in headless Chromium. Prints each as
// a SUMMARY line: figure, value, goal, met / not met.
//   the whole download, compressed (gzip -9, as a static server sends it;
//   PNGs and the face as they are): every file of the site, as the offline
//   worker fetches them all
//   navigation to the title's first frame, median of several page loads
//   one tick with its drawing, and one presented frame, in the page
//   the tick period on the real timer over PERIOD_SECONDS (default 60), and
//   how many times the timer woke the page a tick
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { launchChromium, servePage } = require("./browser.js");

const site = process.argv[2];
if (!site) {
  console.error("usage: page_bench.js SITE");
  process.exit(2);
}
const periodSeconds = Number(process.env.PERIOD_SECONDS || 60);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(3)} to ${Math.max(...xs).toFixed(3)}`;
function summary(figure, value, goal, met) {
  console.log(`SUMMARY\t${figure}\t${value}\t${goal}\t${met === null ? "-" : met ? "met" : "not met"}`);
}

(async () => {
  // What a browser fetches: the page, its scripts, the module, the face, the
  // manifest and its icons, and what the worker keeps: every file of the site.
  const files = fs.readdirSync(site).filter((f) => fs.statSync(path.join(site, f)).isFile()).sort();
  let total = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(site, file));
    // Servers send pictures and faces as they are: they are compressed already.
    const packed = /\.(png|woff2)$/.test(file);
    const sent = packed ? bytes.length : Math.min(bytes.length, zlib.gzipSync(bytes, { level: 9 }).length);
    console.log(`${file}: ${bytes.length} bytes, ${sent} sent`);
    total += sent;
  }
  const kb = total / 1024;
  summary("web page download, compressed", `${kb.toFixed(1)} KB`, "at most 150 KB", kb <= 150);

  const server = await servePage(site);
  const browser = await launchChromium();

  const loads = [];
  for (let run = 0; run < 9; ++run) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${server.address}?seed=1`);
    await page.waitForFunction(() => performance.getEntriesByName("title-first-frame").length > 0);
    loads.push(await page.evaluate(() => performance.getEntriesByName("title-first-frame")[0].startTime));
    await context.close();
  }
  console.log(`navigation to the title's first frame: ${loads.map((t) => t.toFixed(1)).join(" ")} ms`);
  summary("web page: navigation to the title's first frame",
    `${median(loads).toFixed(1)} ms (median of ${loads.length}; ${spread(loads)})`, "at most 500 ms", median(loads) <= 500);

  // Ticks of play, in batches of 20 so that each sample is well above the
  // clock's grain: Space held (a jump each dozen ticks), Up now and then.
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${server.address}?seed=2&clock=test`);
  await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
  await page.keyboard.down("Space");
  const timing = await page.evaluate(() => {
    const canvas = document.getElementById("game");
    const key = (type, code) => canvas.dispatchEvent(new KeyboardEvent(type, { code, key: code, bubbles: true }));
    const ticks = [];
    const frames = [];
    for (let batch = 0; batch < 100; ++batch) {
      key(batch % 4 < 2 ? "keydown" : "keyup", "ArrowUp");
      let start = performance.now();
      hekiraPage.step(20);
      ticks.push((performance.now() - start) / 20);
      start = performance.now();
      for (let i = 0; i < 20; ++i) hekiraPage.present(true);
      frames.push((performance.now() - start) / 20);
    }
    return { ticks, frames, presents: hekiraPage.presents, isolated: crossOriginIsolated };
  });
  summary("web page: one tick with its drawing",
    `${median(timing.ticks).toFixed(3)} ms (median of ${timing.ticks.length} batches; ${spread(timing.ticks)})`,
    "at most 1 ms", median(timing.ticks) <= 1);
  summary("web page: one whole presented frame (canvas and labels)",
    `${median(timing.frames).toFixed(3)} ms (median of ${timing.frames.length} batches; ${spread(timing.frames)})`, "-", null);
  await context.close();

  // The real timer, the page left to run.
  const timed = await (await browser.newContext()).newPage();
  await timed.goto(`${server.address}?seed=3`);
  await timed.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
  const woken = await timed.evaluate(() => [hekiraPage.wakes, hekiraPage.ticks]);
  await timed.waitForTimeout(periodSeconds * 1000);
  const times = await timed.evaluate(() => hekiraPage.tickTimes);
  const wakes = await timed.evaluate(([w, t]) => (hekiraPage.wakes - w) / (hekiraPage.ticks - t), woken);
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  const mean = (times[times.length - 1] - times[0]) / gaps.length;
  const deviations = gaps.map((g) => Math.abs(g - 60)).sort((a, b) => a - b);
  const p99 = deviations[Math.floor(deviations.length * 0.99)];
  summary(`web page: tick period on the real timer over ${periodSeconds} s`,
    `${mean.toFixed(3)} ms mean over ${gaps.length} ticks; 99th percentile of |period - 60 ms| ${p99.toFixed(2)} ms`,
    "mean within 0.5 ms of 60 ms", Math.abs(mean - 60) <= 0.5);
  summary(`web page: timer wake-ups a tick at the idle title over ${periodSeconds} s`, wakes.toFixed(3),
    "at most 1.05", wakes <= 1.05);

  await browser.close();
  server.stop();
})().catch((error) => {
  console.error(`page_bench: ${error.stack || error}`);
  process.exit(1);
});

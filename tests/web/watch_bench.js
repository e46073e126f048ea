// watch_bench.js SITE: watch mode's figures in headless Chromium, on a
// 10-minute run (10000 ticks of play: jumps, climbs, blasts, goals and new
// games). Prints each as a SUMMARY line: figure, value, goal, met / not met.
//   the first pass that keeps the snapshots, once the run is opened
//   a scrubber move to any tick, to its frame on the canvas: median and worst,
//   and to the display's next frame
//   the page's memory while watching
//   playback at 8x (and 1x) on the real timer: ticks per second held, main-thread share
"use strict";
const { launchChromium, servePage } = require("./browser.js");

const site = process.argv[2];
if (!site) {
  console.error("usage: watch_bench.js SITE");
  process.exit(2);
}
const RunTicks = 10000;
const playSeconds = Number(process.env.PLAY_SECONDS || 10);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
function summary(figure, value, goal, met) {
  console.log(`SUMMARY\t${figure}\t${value}\t${goal}\t${met === null ? "-" : met ? "met" : "not met"}`);
}

// Space tapped every 30 ticks (a game started or a jump), Up held for 15 of
// every 50; the last line makes the run 10000 ticks long.
function tenMinuteRun() {
  const lines = ["# replay: --seed 7"];
  for (let t = 1; t < RunTicks; ++t) {
    if (t % 30 === 1) lines.push(`${t} down space`);
    if (t % 30 === 4) lines.push(`${t} up space`);
    if (t % 50 === 10) lines.push(`${t} down up`);
    if (t % 50 === 25) lines.push(`${t} up up`);
  }
  lines.push(`${RunTicks} down space`);
  return lines.join("\n") + "\n";
}

async function openRun(page, address, text) {
  await page.goto(address);
  await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
  await page.setInputFiles("#watch-file", { name: "ten-minutes.keys", mimeType: "text/plain", buffer: Buffer.from(text) });
  await page.waitForFunction(() => hekiraPage.watch.active);
}

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const text = tenMinuteRun();

  const page = await (await browser.newContext()).newPage();
  await openRun(page, `${server.address}?clock=test`, text);
  const started = await page.evaluate(() => performance.now());
  await page.waitForFunction((n) => hekiraPage.watch.indexed >= n, RunTicks, { timeout: 60000, polling: 10 });
  const pass = (await page.evaluate(() => performance.now())) - started;
  const kept = await page.evaluate(() => hekiraPage.watch.snapshots);
  summary("web watch: first pass keeping the snapshots of a 10-minute run",
    `${(pass / 1000).toFixed(2)} s (${kept} snapshots)`, "-", null);

  // Scrubber moves to ticks spread over the run in a shuffled order, so that
  // most land far from the tick before; each timed from the input event to
  // the frame put on the canvas.
  const seeks = await page.evaluate((ticks) => {
    const scrubber = document.getElementById("watch-scrubber");
    const times = [];
    let x = 12345;
    for (let i = 0; i < 300; ++i) {
      x = (x * 1103515245 + 12345) % 2147483648;
      const target = x % (ticks + 1);
      const start = performance.now();
      scrubber.value = String(target);
      scrubber.dispatchEvent(new Event("input", { bubbles: true }));
      times.push(performance.now() - start);
      if (hekiraPage.watch.tick !== target) throw new Error(`a seek to ${target} landed on ${hekiraPage.watch.tick}`);
    }
    return times;
  }, RunTicks);
  const worst = Math.max(...seeks);
  summary("web watch: seek to any tick of a 10-minute run, median",
    `${median(seeks).toFixed(2)} ms (of ${seeks.length})`, "at most 50 ms", median(seeks) <= 50);
  summary("web watch: seek to any tick of a 10-minute run, worst", `${worst.toFixed(2)} ms`, "at most 50 ms", worst <= 50);

  // The same, until the display's next frame has shown it: the wait for
  // that frame (up to 16.7 ms at 60 Hz) comes on top.
  const shown = await page.evaluate(async (ticks) => {
    const scrubber = document.getElementById("watch-scrubber");
    const times = [];
    let x = 54321;
    for (let i = 0; i < 60; ++i) {
      x = (x * 1103515245 + 12345) % 2147483648;
      const start = performance.now();
      scrubber.value = String(x % (ticks + 1));
      scrubber.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise(requestAnimationFrame);
      times.push(performance.now() - start);
    }
    return times;
  }, RunTicks);
  summary("web watch: seek to any tick, to the display's next frame, median and worst",
    `${median(shown).toFixed(2)} ms, ${Math.max(...shown).toFixed(2)} ms (of ${shown.length})`, "at most 50 ms",
    Math.max(...shown) <= 50);

  // The page's memory as the browser counts it (JavaScript and the
  // snapshots in it, the document, the canvas), and the module's memory,
  // which that count leaves out.
  const memory = await page.evaluate(async () => ({
    page: (await performance.measureUserAgentSpecificMemory()).bytes, module: hekiraPage.moduleMemory,
  }));
  const mb = (bytes) => bytes / (1 << 20);
  const total = mb(memory.page + memory.module);
  summary("web watch: the page's memory while watching a 10-minute run",
    `${total.toFixed(1)} MB (${mb(memory.page).toFixed(1)} MB the page, ${mb(memory.module).toFixed(1)} MB the module)`,
    "at most 64 MB", total <= 64);

  // 8x on the real timer, ticks counted over PLAY_SECONDS; the main thread's
  // busy time from the browser's own task accounting. 1x beside it.
  const timed = await (await browser.newContext()).newPage();
  await openRun(timed, server.address, text);
  await timed.waitForFunction((n) => hekiraPage.watch.indexed >= n, RunTicks, { timeout: 60000 });
  const cdp = await timed.context().newCDPSession(timed);
  await cdp.send("Performance.enable");
  const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  const reading = async () => ({ ...(await timed.evaluate(() => ({ tick: hekiraPage.watch.tick, at: performance.now() }))),
    busy: await busy() });
  for (const speed of [8, 1]) {
    await timed.selectOption("#watch-speed", String(speed));
    const before = await reading();
    await timed.waitForTimeout(playSeconds * 1000);
    const after = await reading();
    const seconds = (after.at - before.at) / 1000;
    const rate = (after.tick - before.tick) / seconds;
    const share = (after.busy - before.busy) / seconds;
    const wanted = (speed * 1000) / 60;
    summary(`web watch: playback at ${speed}x over ${playSeconds} s, ticks per second`,
      `${rate.toFixed(1)} of ${wanted.toFixed(1)}`, `at least 99% of ${speed}x`, rate >= wanted * 0.99);
    summary(`web watch: playback at ${speed}x, the page's main thread busy`, `${(share * 100).toFixed(1)}%`, "-", null);
  }

  await browser.close();
  server.stop();
})().catch((error) => {
  console.error(`watch_bench: ${error.stack || error}`);
  process.exit(1);
});

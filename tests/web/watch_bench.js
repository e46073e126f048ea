// watch_bench.js SITE: watch mode's figures in headless Chromium, on a
// 10-minute run (10000 ticks of play: jumps, climbs, blasts, goals and new
// games) and on the longest run the tick bound allows (10 million ticks, a
// game started every 10000 of them). Prints each as a SUMMARY line: figure,
// value, goal, met / not met.
//   the first seek to the end, in slices: how long, and the slices' lengths
//   a scrubber move to a tick already played, to its frame: median and
//   worst, and to the display's next frame
//   the page's memory while watching, and the snapshots' share of it
//   playback at 8x (and 1x) on the real timer: ticks per second held, main-thread share
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { launchChromium, servePage } = require("./browser.js");

const site = process.argv[2];
if (!site) {
  console.error("usage: watch_bench.js SITE");
  process.exit(2);
}
const TenMinutes = 10000;
const Longest = 10000000; // MostRunTicks in host/RunBound.h
const playSeconds = Number(process.env.PLAY_SECONDS || 10);
const MB = 1 << 20;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
function summary(figure, value, goal, met) {
  console.log(`SUMMARY\t${figure}\t${value}\t${goal}\t${met === null ? "-" : met ? "met" : "not met"}`);
}

// Space tapped every 30 ticks (a game started or a jump), Up held for 15 of
// every 50; the last line makes the run 10000 ticks long.
function tenMinuteRun() {
  const lines = ["# replay: --seed 7"];
  for (let t = 1; t < TenMinutes; ++t) {
    if (t % 30 === 1) lines.push(`${t} down space`);
    if (t % 30 === 4) lines.push(`${t} up space`);
    if (t % 50 === 10) lines.push(`${t} down up`);
    if (t % 50 === 25) lines.push(`${t} up up`);
  }
  lines.push(`${TenMinutes} down space`);
  return lines.join("\n") + "\n";
}

// The longest run: every 10000 ticks a game started and flown, Up held a
// while and Space tapped, until the plane misses and the title waits.
function longestRun() {
  const lines = ["# replay: --seed 7"];
  for (let t = 1; t < Longest; t += 10000) {
    lines.push(`${t} down space`, `${t + 3} up space`, `${t + 40} down up`, `${t + 70} up up`);
    lines.push(`${t + 90} down space`, `${t + 93} up space`);
  }
  lines.push(`${Longest} end`);
  return lines.join("\n") + "\n";
}

async function openRun(page, address, file) {
  await page.goto(address);
  await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
  await page.setInputFiles("#watch-file", file);
  await page.waitForFunction(() => hekiraPage.watch.active);
}

const memoryOf = (page) => page.evaluate(async () => ({
  page: (await performance.measureUserAgentSpecificMemory()).bytes, module: hekiraPage.moduleMemory,
  kept: hekiraPage.watch.snapshotBytes, count: hekiraPage.watch.snapshots,
}));

// The figures of watching one run: its first seek to the end, seeks back
// into what it played, and the memory then.
async function watchFigures(browser, address, name, file, ticks, seekCount) {
  const page = await (await browser.newContext()).newPage();
  await openRun(page, `${address}?clock=test`, file);
  // The first seek to the end plays the run through, in slices.
  const first = await page.evaluate(async (end) => {
    const start = performance.now();
    await hekiraPage.watch.seek(end);
    return { ms: performance.now() - start, tick: hekiraPage.watch.tick, slices: hekiraPage.watch.sliceTimes,
      longest: hekiraPage.watch.longestSlice };
  }, ticks);
  if (first.tick !== ticks) throw new Error(`${name}: the seek to the end landed on ${first.tick}`);
  const worstSlice = first.longest;
  summary(`web watch: ${name}, the first seek to its end (every tick played, in slices)`,
    `${(first.ms / 1000).toFixed(2)} s`, "-", null);
  summary(`web watch: ${name}, the slices of that seek, median and longest`,
    `${median(first.slices).toFixed(1)} ms (of the last ${first.slices.length}), ${worstSlice.toFixed(1)} ms the longest of all`,
    "at most 20 ms", worstSlice <= 20);

  // Scrubber moves to ticks spread over the run in a shuffled order, so that
  // most land far from the tick before; each timed from the input event to
  // the seek's end, its frame on the canvas.
  const seeks = await page.evaluate(async ({ end, count }) => {
    const scrubber = document.getElementById("watch-scrubber");
    const times = [];
    let x = 12345;
    for (let i = 0; i < count; ++i) {
      x = (x * 1103515245 + 12345) % 2147483648;
      const target = x % (end + 1);
      const start = performance.now();
      scrubber.value = String(target);
      scrubber.dispatchEvent(new Event("input", { bubbles: true }));
      await hekiraPage.watch.settled();
      times.push(performance.now() - start);
      if (hekiraPage.watch.tick !== target) throw new Error(`a seek to ${target} landed on ${hekiraPage.watch.tick}`);
    }
    return times;
  }, { end: ticks, count: seekCount });
  const worst = Math.max(...seeks);
  summary(`web watch: ${name}, a seek to any tick played, median`,
    `${median(seeks).toFixed(2)} ms (of ${seeks.length})`, "at most 50 ms", median(seeks) <= 50);
  summary(`web watch: ${name}, a seek to any tick played, worst`, `${worst.toFixed(2)} ms`, "at most 50 ms", worst <= 50);

  // The page's memory as the browser counts it (JavaScript, the document,
  // the canvas), and the module's memory, which that count leaves out.
  const memory = await memoryOf(page);
  const total = (memory.page + memory.module) / MB;
  summary(`web watch: ${name}, the page's memory while watching`,
    `${total.toFixed(1)} MB (${(memory.page / MB).toFixed(1)} MB the page, ${(memory.module / MB).toFixed(1)} MB the module)`,
    "at most 64 MB", total <= 64);
  summary(`web watch: ${name}, the snapshots kept`,
    `${(memory.kept / MB).toFixed(1)} MB (${memory.count})`, "at most 64 MB", memory.kept <= 64 * MB);
  return page;
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-watch-bench-"));
  const tenFile = path.join(work, "ten-minutes.keys");
  const longFile = path.join(work, "longest.keys");
  fs.writeFileSync(tenFile, tenMinuteRun());
  fs.writeFileSync(longFile, longestRun());
  const server = await servePage(site);
  const browser = await launchChromium();

  const page = await watchFigures(browser, server.address, "a 10-minute run", tenFile, TenMinutes, 300);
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
      await hekiraPage.watch.settled();
      await new Promise(requestAnimationFrame);
      times.push(performance.now() - start);
    }
    return times;
  }, TenMinutes);
  summary("web watch: a 10-minute run, a seek to the display's next frame, median and worst",
    `${median(shown).toFixed(2)} ms, ${Math.max(...shown).toFixed(2)} ms (of ${shown.length})`, "at most 50 ms",
    Math.max(...shown) <= 50);
  await page.context().close();

  await (await watchFigures(browser, server.address, "the longest run (10^7 ticks)", longFile, Longest, 60)).context().close();

  // 8x on the real timer, ticks counted over PLAY_SECONDS; the main thread's
  // busy time from the browser's own task accounting. 1x beside it.
  const timed = await (await browser.newContext()).newPage();
  await openRun(timed, server.address, tenFile);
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
  fs.rmSync(work, { recursive: true, force: true });
})().catch((error) => {
  console.error(`watch_bench: ${error.stack || error}`);
  process.exit(1);
});

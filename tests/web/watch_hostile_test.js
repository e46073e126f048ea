// watch_hostile_test.js SITE REPLAY OUT-DIR: runs made to hurt whoever
// opens them, in Debian's headless Chromium, on the real timer. Each is
// refused with its reason, or (the largest record there may be) watched:
// then after 10 s the page's memory is
// under its 64 MB and the snapshots under their bound, and a seek to the end
// (End) leaves the page answering its events within 100 ms all along, shows
// how far it has got, and stops at Esc. A failing row is named and leaves a
// screenshot of the page in OUT-DIR.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");
const { playedRun } = require("./played_run.js");

const [site, replay, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: watch_hostile_test.js SITE REPLAY OUT-DIR");
  process.exit(2);
}
let page = null;
const { step, finish } = namedSteps(outDir, "watch-hostile", () => page);

const MB = 1 << 20;
const PageCap = 64 * MB;
const KeptCap = 14 * MB; // the playback's bound on its snapshots, every host's
const WatchedMs = 10000;
const AnswerMs = 100;

// A record of `bytes` bytes at most: Up pressed and let go on every tick.
function largestRecord(bytes) {
  const parts = ["# replay: --seed 3\n"];
  let size = parts[0].length;
  for (let t = 1; ; ++t) {
    const line = `${t} ${t % 2 ? "down" : "up"} up\n`;
    if (size + line.length > bytes) break;
    parts.push(line);
    size += line.length;
  }
  return Buffer.from(parts.join(""));
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-hostile-"));
  const server = await servePage(site);
  const browser = await launchChromium();
  // A played run's link, to be cut and changed.
  fs.writeFileSync(path.join(work, "played.keys"), playedRun(3000));
  const link = execFileSync(replay, ["--link", path.join(work, "played.keys"), "--site", server.address],
    { encoding: "utf8" }).trim();
  const hash = link.slice(link.indexOf("#"));
  // From a file on disk, as a player's record comes: the page reads it a
  // piece at a time.
  fs.writeFileSync(path.join(work, "largest.keys"), largestRecord(16 * MB));
  // As long as the bound allows, a game started every 1000 ticks: no tick
  // of it is the still title's, quick to run again.
  const longest = ["# replay: --seed 3"];
  for (let t = 1; t < 10000000; t += 1000) longest.push(`${t} down space`, `${t + 3} up space`);
  longest.push("10000000 end");
  fs.writeFileSync(path.join(work, "longest.keys"), longest.join("\n") + "\n");
  const middle = Math.floor((hash.length + 5) / 2);
  const changed = hash.slice(0, middle) + (hash[middle] === "A" ? "B" : "A") + hash.slice(middle + 1);

  const tooLong = /longer than the 10000000 ticks this game plays back/;
  const damaged = /this link is incomplete or damaged/;
  // name, what is opened, and the reason it is refused for; null: it is
  // watched.
  const rows = [
    ["a link whose end is tick 10^9", { hash: "#run=AQWBlOvcAw" }, tooLong],
    ["a link whose end is tick 2^53", { hash: "#run=AQWBgICAgICAEA" }, tooLong],
    ["a record of 16 MB", { file: path.join(work, "largest.keys") }, null],
    ["a record as long as the bound allows", { file: path.join(work, "longest.keys") }, null],
    ["a link cut in half", { hash: hash.slice(0, Math.floor(hash.length / 2)) }, damaged],
    ["a link cut by one character", { hash: hash.slice(0, -1) }, damaged],
    ["a link with one character changed", { hash: changed }, damaged],
    ["garbage", { hash: "#run=garbage" }, /what follows '#run=' is not a run of this game/],
  ];

  // Each row opened and watched for 10 s at once, in pages of their own;
  // then, one at a time, the memory each holds and its seek to the end.
  const opening = rows.map(async ([name, opened, reason]) => {
    const context = await browser.newContext({ viewport: { width: 900, height: 800 } });
    const tab = await context.newPage();
    await tab.goto(`${server.address}${opened.hash || ""}`);
    await tab.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 30000 });
    if (opened.file) await tab.setInputFiles("#watch-file", opened.file);
    await tab.waitForFunction(() => hekiraPage.watch.active || !document.getElementById("notice").hidden,
      null, { timeout: 30000 });
    const watched = await tab.evaluate(() => hekiraPage.watch.active);
    if (watched) await tab.waitForTimeout(WatchedMs);
    return { context, tab, watched };
  });

  for (const [i, [name, , reason]] of rows.entries()) {
    await step(`${name}: refused with its reason, or watched within bounds`, async () => {
      const { context, tab, watched } = await opening[i];
      page = tab;
      try {
        if (!watched) {
          const said = await page.textContent("#notice");
          if (!reason) throw new Error(`refused: ${JSON.stringify(said)}`);
          if (!reason.test(said)) throw new Error(`refused, but not for its reason (${reason}): ${JSON.stringify(said)}`);
          expect("the game after the refusal", await page.evaluate(() => hekiraPage.ended), false);
          return;
        }
        if (reason) throw new Error(`watched, where it must be refused (${reason})`);
        const memory = await page.evaluate(async () => ({
          page: (await performance.measureUserAgentSpecificMemory()).bytes,
          module: hekiraPage.moduleMemory, kept: hekiraPage.watch.snapshotBytes, tick: hekiraPage.watch.tick,
        }));
        const total = memory.page + memory.module;
        const mb = (n) => `${(n / MB).toFixed(1)} MB`;
        console.log(`  ${name}: ${mb(total)} (${mb(memory.page)} the page, ${mb(memory.module)} the module, ${mb(memory.kept)} of snapshots) at tick ${memory.tick}`);
        if (total > PageCap) throw new Error(`after 10 s the page holds ${mb(total)} (${mb(memory.page)} the page, ${mb(memory.module)} the module), more than ${mb(PageCap)}`);
        if (memory.kept > KeptCap) throw new Error(`the snapshots hold ${mb(memory.kept)}, more than ${mb(KeptCap)}`);
        if (memory.tick < 1) throw new Error("nothing played in 10 s");
        // End: the seek runs in slices, the page answering between them.
        await page.focus("#game");
        // The page measures the gaps between its tasks from before the key
        // until a while after it.
        const measuring = page.evaluate(async () => {
          let counter = "";
          let last = performance.now();
          let worst = 0;
          const stop = last + 2000;
          while (performance.now() < stop) {
            await new Promise((resolve) => setTimeout(resolve, 0));
            const now = performance.now();
            worst = Math.max(worst, now - last);
            last = now;
            if (!counter && hekiraPage.watch.seeking) counter = document.getElementById("watch-tick").textContent;
          }
          return { counter, worst, still: hekiraPage.watch.seeking };
        });
        await page.waitForTimeout(300);
        await page.keyboard.press("End");
        const seek = await measuring;
        console.log(`  ${name}: seeking to the end, the page answered within ${seek.worst.toFixed(1)} ms${seek.still ? `; still seeking after 2 s (${seek.counter})` : ""}`);
        if (seek.worst > AnswerMs) throw new Error(`seeking to the end, the page did not answer for ${seek.worst.toFixed(0)} ms`);
        if (seek.still) {
          if (!/^to \d+: \d+$/.test(seek.counter)) throw new Error(`a long seek does not show how far it has got: ${JSON.stringify(seek.counter)}`);
          await page.keyboard.press("Escape");
          const stopped = await page.evaluate(() => new Promise(requestAnimationFrame).then(() => hekiraPage.watch.seeking));
          if (stopped) throw new Error("Esc did not stop the seek");
        }
      } finally {
        await context.close();
      }
    });
  }

  await browser.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  finish();
})().catch((error) => {
  console.error(`watch_hostile_test: ${error.stack || error}`);
  process.exit(1);
});

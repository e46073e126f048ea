// page_cpu_bench.js SITE [ENGINE]: what the page costs the machine in a
// browser, all of the browser's processes together (from the kernel's
// accounting of each), in play and at the idle title, beside bare pages
// given the same keys: the floor of play (a 20 x 20 square put every 60 ms,
// shown as the game shows its picture), one that only wakes every 60 ms, one
// that puts a whole 640 x 480 frame every 60 ms, and the square page unscaled. ENGINE is chromium (headless, the
// default; the goals are its), firefox or webkit (through engines.js; WebKit
// needs an X server). Prints each figure as a SUMMARY line: figure, value,
// goal, met / not met (or "-" where there is no goal).
//   RUNS (default 3) measurements of MEASURE_SECONDS (default 6) each; the
//   figures are medians of the runs' ratios, each run's page and bare page
//   measured one right after the other.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { launchChromium, servePage } = require("./browser.js");
const { openEngine, SkipEngine } = require("./engines.js");

const site = process.argv[2];
const engine = process.argv[3] || "chromium";
if (!site || !["chromium", "firefox", "webkit"].includes(engine)) {
  console.error("usage: page_cpu_bench.js SITE [chromium|firefox|webkit]");
  process.exit(2);
}
const engineName = { chromium: "Chromium", firefox: "Firefox", webkit: "WebKit" }[engine];
const runs = Number(process.env.RUNS || 3);
const measureSeconds = Number(process.env.MEASURE_SECONDS || 6);

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const spread = (xs, digits) => `${Math.min(...xs).toFixed(digits)} to ${Math.max(...xs).toFixed(digits)}`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
function summary(figure, value, goal, met) {
  const judged = engine === "chromium" && goal !== "-";
  console.log(`SUMMARY\t${figure}\t${value}\t${judged ? goal : "-"}\t${judged ? (met ? "met" : "not met") : "-"}`);
}

// The bare pages: a 60 ms timer kept to its grid as the game's is, and
// nothing more, a whole frame put each time (a pixel changed, so that the
// browser cannot skip it), or a 20 x 20 square changed and put alone. The
// floor of play is the square page shown as the game shows its picture:
// fitted to the window by the game's own layout, nearest-neighbour, under it
// a line of help: the least a page whose picture moves pays a tick. They
// answer the drivers' wait for the game.
const putting = {
  none: "",
  frame: "image.data[0] = n++ & 255; context.putImageData(image, 0, 0);",
  square: "image.data[0] = n++ & 255; context.putImageData(image, 0, 0, 0, 0, 20, 20);",
};
const barePage = (put, fitted = false) => `<!doctype html><html><head><style>
html, body { margin: 0; height: 100%; overflow: hidden; background: ${fitted ? "#222" : "#000"}; font: 14px sans-serif; }
${fitted ? `#frame { position: absolute; left: 0; top: 0; width: 640px; height: 480px; transform-origin: 0 0; }
#frame canvas { position: absolute; left: 0; top: 0; width: 100%; height: 100%; display: block; outline: none; }
#c { background: #000; image-rendering: pixelated; image-rendering: crisp-edges; }
#under { position: absolute; left: 0; width: 100%; box-sizing: border-box; padding: 0 8px; text-align: center; color: #ccc; }
#under p { margin: 0.5em 0 0; }` : ""}
</style></head><body>
<div id="frame"><canvas id="c" width="640" height="480" tabindex="0"></canvas></div>
${fitted ? `<div id="under"><p>Up arrow: climb &middot; Space: jump, start &middot; Esc: back to the title, end</p></div>
<script src="layout.js"></script>` : ""}<script>
${fitted ? `installLayout({ frame: document.getElementById("frame"), under: document.getElementById("under"), controls: {} }, () => {});` : ""}
const context = document.getElementById("c").getContext("2d");
const image = new ImageData(640, 480);
for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
let deadline = performance.now() + 60, n = 0;
function tick() {
  deadline += 60;
  ${putting[put]}
  setTimeout(tick, Math.ceil(Math.max(0, deadline - performance.now())));
}
setTimeout(tick, 60);
document.getElementById("c").focus();
window.hekiraPage = { presents: 1, scene: () => -1 };
</script></body></html>`;

// The CPU time so far of each thread of the browser: of this program's
// children that are the browser (or its WebDriver) and all their
// descendants, in ns, by thread id.
function browserCpuNs() {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const isChromium = (pid) => {
    try {
      return /chrom|firefox|WebKit|MiniBrowser/.test(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"));
    } catch {
      return false;
    }
  };
  const tree = new Set([...parents].filter(([pid, parent]) => parent === process.pid && isChromium(pid))
    .map(([pid]) => pid));
  if (!tree.size) throw new Error(`no ${engineName} process found among this program's children`);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  const times = new Map();
  for (const pid of tree) {
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        times.set(task, Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(" ")[0]));
      } catch {
        // gone meanwhile
      }
    }
  }
  return times;
}

// What the threads alive at the end used since `before` (one that started
// meanwhile, all it used; one that ended meanwhile is not counted).
function usedSince(before) {
  let used = 0;
  for (const [tid, ns] of browserCpuNs()) used += ns - (before.get(tid) || 0);
  return used;
}

// Keys as a player gives them, until `until` (ms, Date.now()): Space tapped
// now and then (the first tap leaves the title), Up in bursts.
async function play(browser, until) {
  while (Date.now() < until) {
    await browser.key(true, "Space");
    await sleep(100);
    await browser.key(false, "Space");
    for (const [held, free] of [[350, 250], [300, 200]]) {
      await browser.key(true, "ArrowUp");
      await sleep(held);
      await browser.key(false, "ArrowUp");
      await sleep(free);
    }
  }
}

// The browser as the measurement drives it: open(address) a fresh page and
// wait for it to run, key(down, name), scene(), close().
async function openBrowser() {
  if (engine !== "chromium") {
    const driver = await openEngine(engine);
    return {
      open: (address) => driver.open(address, { width: 800, height: 600 }),
      key: (down, name) => driver.key(down, name),
      scene: () => driver.evaluate(() => hekiraPage.scene()),
      close: () => driver.close(),
    };
  }
  const browser = await launchChromium();
  let context = null;
  let page = null;
  return {
    async open(address) {
      if (context) await context.close();
      context = await browser.newContext();
      page = await context.newPage();
      await page.goto(address);
      await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
    },
    key: (down, name) => (down ? page.keyboard.down(name) : page.keyboard.up(name)),
    scene: () => page.evaluate(() => hekiraPage.scene()),
    close: () => browser.close(),
  };
}

(async () => {
  const server = await servePage(site);
  const bareSite = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-bare-"));
  fs.writeFileSync(path.join(bareSite, "index.html"), barePage("none")); // the waking page
  fs.writeFileSync(path.join(bareSite, "frame.html"), barePage("frame"));
  fs.writeFileSync(path.join(bareSite, "square.html"), barePage("square"));
  fs.writeFileSync(path.join(bareSite, "floor.html"), barePage("square", true));
  fs.copyFileSync(path.join(site, "layout.js"), path.join(bareSite, "layout.js"));
  const bare = await servePage(bareSite);
  let browser;
  try {
    browser = await openBrowser();
  } catch (error) {
    if (!(error instanceof SkipEngine)) throw error;
    console.log(`page_cpu_bench: ${engineName} not measured: ${error.message}`);
    server.stop();
    bare.stop();
    fs.rmSync(bareSite, { recursive: true });
    return;
  }

  // % of a core that all of the browser's processes take while `address` is
  // shown, with the keys of play or none; one page at a time.
  async function measure(address, keys) {
    await browser.open(address);
    const settle = 1000;
    const playing = keys ? play(browser, Date.now() + settle + measureSeconds * 1000 + 500) : null;
    await sleep(settle);
    const before = browserCpuNs();
    const start = process.hrtime.bigint();
    await sleep(measureSeconds * 1000);
    const used = usedSince(before);
    const elapsed = Number(process.hrtime.bigint() - start);
    const scene = await browser.scene();
    await playing;
    if (keys && scene === 0) throw new Error("the game did not leave the title: the keys did not reach it");
    return (100 * used) / elapsed;
  }

  const game = `${server.address}?seed=2`;
  const waking = bare.address;
  const frame = `${bare.address}frame.html`;
  const square = `${bare.address}square.html`;
  const floorPage = `${bare.address}floor.html`;
  // The browser's own work after its start (the first page it shows costs
  // more, whichever it is) is over before the first measurement.
  await browser.open(game);
  await sleep(2000);
  const m = { play: [], floorPlay: [], wakingPlay: [], framePlay: [], squarePlay: [], idle: [], wakingIdle: [] };
  for (let run = 0; run < runs; ++run) {
    m.play.push(await measure(game, true));
    m.floorPlay.push(await measure(floorPage, true));
    m.wakingPlay.push(await measure(waking, true));
    m.framePlay.push(await measure(frame, true));
    m.squarePlay.push(await measure(square, true));
    m.idle.push(await measure(game, false));
    m.wakingIdle.push(await measure(waking, false));
    console.log(`run ${run + 1}: play ${m.play[run].toFixed(2)} %, floor page ${m.floorPlay[run].toFixed(2)} %, waking page ${m.wakingPlay[run].toFixed(2)} %, ` +
      `full-frame page ${m.framePlay[run].toFixed(2)} %, square page ${m.squarePlay[run].toFixed(2)} %; ` +
      `idle title ${m.idle[run].toFixed(2)} %, waking page ${m.wakingIdle[run].toFixed(2)} %`);
  }
  await browser.close();
  server.stop();
  bare.stop();
  fs.rmSync(bareSite, { recursive: true });

  const ratios = (a, b) => a.map((x, i) => x / b[i]);
  const toFloor = ratios(m.play, m.floorPlay);
  const toFrame = ratios(m.play, m.framePlay);
  const idle = ratios(m.idle, m.wakingIdle);
  const floorToFrame = ratios(m.floorPlay, m.framePlay);
  const squareToFrame = ratios(m.squarePlay, m.framePlay);
  const added = m.play.map((x, i) => x - m.wakingPlay[i]);
  const pct = (xs) => `${median(xs).toFixed(2)} % (${spread(xs, 2)})`;
  summary(`web page in ${engineName}, play, all processes, x the floor page (a 20 x 20 square put every 60 ms, shown fitted and nearest-neighbour as the game's)`,
    `${median(toFloor).toFixed(2)} x (${spread(toFloor, 2)}); page ${pct(m.play)}, floor page ${pct(m.floorPlay)}`,
    "at most 1.1 x", median(toFloor) <= 1.1);
  summary(`web page in ${engineName}, play, x the bare page putting a whole frame every 60 ms`,
    `${median(toFrame).toFixed(2)} x (${spread(toFrame, 2)}); full-frame page ${pct(m.framePlay)}`, "-", true);
  summary(`web page in ${engineName}, the floor page, x the full-frame page`,
    `${median(floorToFrame).toFixed(2)} x (${spread(floorToFrame, 2)}); the same square page unscaled ${median(squareToFrame).toFixed(2)} x (${pct(m.squarePlay)})`, "-", true);
  summary(`web page in ${engineName}, idle title, all processes, x the bare page waking every 60 ms`,
    `${median(idle).toFixed(2)} x (${spread(idle, 2)}); page ${pct(m.idle)}, waking page ${pct(m.wakingIdle)}`,
    "at most 1.2 x", median(idle) <= 1.2);
  summary(`web page in ${engineName}, play: what the page adds to the bare waking page with the same keys`,
    `${median(added).toFixed(2)} % of a core (${spread(added, 2)}); waking page ${pct(m.wakingPlay)}`, "-", true);
})().catch((error) => {
  console.error(`page_cpu_bench: ${error.stack || error}`);
  process.exit(1);
});

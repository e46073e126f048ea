// engines_bench.js SITE: the title's first frame in Firefox and in WebKit,
// as a new visitor sees it (a fresh browser context, or a fresh browser,
// for each navigation): from the navigation's start to the animation frame
// that first shows the title. Prints each as a SUMMARY line: figure, median
// with its spread, goal, met / not met. WebKit needs an X server (make bench
// runs under one).
"use strict";
const { servePage } = require("./browser.js");
const { openEngine, SkipEngine } = require("./engines.js");

const site = process.argv[2];
if (!site) {
  console.error("usage: engines_bench.js SITE");
  process.exit(2);
}
const runs = 9;
const goal = 500;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const firstFrame = (driver) => driver.evaluate(async () => {
  while (!performance.getEntriesByName("title-first-frame").length) await new Promise((resolve) => setTimeout(resolve, 10));
  return performance.getEntriesByName("title-first-frame")[0].startTime;
});

(async () => {
  const server = await servePage(site);
  const view = { width: 800, height: 600, scale: 1 };
  // Firefox: one browser, a context of its own for each navigation.
  // WebKit: a browser of its own for each, as its sessions keep their cache.
  const plans = {
    firefox: async (address) => {
      const driver = await openEngine("firefox");
      const times = [];
      for (let run = 0; run < runs; ++run) {
        await driver.open(address, view);
        times.push(await firstFrame(driver));
      }
      await driver.close();
      return { name: driver.name, times };
    },
    webkit: async (address) => {
      const times = [];
      let name = "";
      for (let run = 0; run < runs; ++run) {
        const driver = await openEngine("webkit");
        name = driver.name;
        await driver.open(address, view);
        times.push(await firstFrame(driver));
        await driver.close();
      }
      return { name, times };
    },
  };
  for (const [engine, plan] of Object.entries(plans)) {
    let result;
    try {
      result = await plan(`${server.address}?seed=1`);
    } catch (error) {
      if (!(error instanceof SkipEngine)) throw error;
      console.log(`${engine}: skipped: ${error.message}`);
      continue;
    }
    const { name, times } = result;
    const m = median(times);
    console.log(`${name}: navigation to the title's first frame: ${times.map((t) => t.toFixed(1)).join(" ")} ms`);
    console.log(`SUMMARY\tweb page in ${name}: navigation to the title's first frame\t` +
      `${m.toFixed(1)} ms (median of ${times.length}; ${Math.min(...times).toFixed(1)} to ${Math.max(...times).toFixed(1)})\t` +
      `at most ${goal} ms\t${m <= goal ? "met" : "not met"}`);
  }
  server.stop();
})().catch((error) => {
  console.error(`engines_bench: ${error.stack || error}`);
  process.exit(1);
});

// watch_picture.js SITE FILE.png: the page in watch mode (680 x 620 CSS
// pixels), paused at 2x at tick 1234 of a run of seed 7 (Space every 30
// ticks, Up held 15 of every 50): the picture in docs/watch.png.
"use strict";
const { launchChromium, servePage } = require("./browser.js");
const { playedRun } = require("./played_run.js");

const [site, file] = process.argv.slice(2);
if (!file) {
  console.error("usage: watch_picture.js SITE FILE.png");
  process.exit(2);
}

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const page = await (await browser.newContext({ viewport: { width: 680, height: 620 } })).newPage();
  await page.goto(`${server.address}?clock=test`);
  await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
  await page.setInputFiles("#watch-file", { name: "run.keys", mimeType: "text/plain", buffer: Buffer.from(playedRun(3000)) });
  await page.waitForFunction(() => hekiraPage.watch.active);
  await page.selectOption("#watch-speed", "2");
  await page.evaluate(() => {
    const scrubber = document.getElementById("watch-scrubber");
    scrubber.value = "1234";
    scrubber.dispatchEvent(new Event("input", { bubbles: true }));
    return hekiraPage.watch.settled();
  });
  await page.focus("#game");
  await page.keyboard.press("Space");
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.screenshot({ path: file });
  await browser.close();
  server.stop();
})().catch((error) => {
  console.error(`watch_picture: ${error.stack || error}`);
  process.exit(1);
});

// page_devices_test.js SITE OUT-DIR: the page on phones, tablets, a laptop
// and a 4K window in Debian's Chromium, headless: the checks of
// page_checks.js with touches through the driver's touch input, then what
// only Chromium is tested for here: offline play after one visit and a
// rebuilt site replacing the kept one. A failing step is named and leaves
// a screenshot in OUT-DIR.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage, chromiumDriver } = require("./browser.js");
const checks = require("./page_checks.js");

const [site, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: page_devices_test.js SITE OUT-DIR");
  process.exit(2);
}
let current = () => null; // the playwright page of the step running
const { step, finish } = namedSteps(outDir, "devices", () => current(), "Chromium: ");

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const driver = chromiumDriver(browser, server.address);
  current = driver.page;

  await step("the page fits every screen", () => checks.fitsEveryScreen(driver));
  await step("the touch controls play on a phone", () => checks.touchPlays(driver));
  await step("a quick tap on Jump starts a game", () => checks.quickTapStarts(driver));
  await step("the page's pixels are the core's at 1x, 2x and a fractional scale", () => checks.pixelsAreTheGames(driver));
  await driver.close();

  // A copy of the site that the steps below rebuild, served on its own.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-devices-"));
  fs.cpSync(site, work, { recursive: true });
  const copy = await servePage(work);
  const context = await browser.newContext();
  const page = await context.newPage();
  current = () => page;
  const kept = () => page.evaluate(async () => {
    const names = await caches.keys();
    const worker = (await navigator.serviceWorker.getRegistration()).active;
    return { names, worker: worker && worker.scriptURL, title: document.title, marker: document.body.dataset.build || "" };
  });
  const playsOneGame = async () => {
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
    await page.keyboard.down("Space");
    await page.evaluate(() => hekiraPage.step(1));
    await page.keyboard.up("Space");
    if ((await page.evaluate(() => hekiraPage.scene())) !== 1) throw new Error("Space did not start a game");
  };

  await step("after one visit the page loads and plays offline", async () => {
    await page.goto(`${copy.address}?seed=3&clock=test`);
    await page.evaluate(() => Promise.race([navigator.serviceWorker.ready,
      new Promise((resolve, reject) => setTimeout(() => reject(new Error("no service worker active within 20 s")), 20000))]));
    await context.setOffline(true);
    await page.reload();
    await playsOneGame();
    await context.setOffline(false);
  });

  let first = null;
  await step("a rebuilt site replaces the kept one whole on the next visit", async () => {
    first = await kept();
    if (first.names.length !== 1) throw new Error(`caches kept: ${first.names}`);
    // The rebuild: one file changed, the worker made again from the site.
    const index = path.join(work, "index.html");
    fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<body>", '<body data-build="rebuilt">'));
    execFileSync(process.execPath, [path.join(__dirname, "..", "..", "web", "make-sw.js"),
      path.join(__dirname, "..", "..", "web", "sw.js"), work]);
    // The visit that finds the new build is still the old one, whole.
    await page.reload();
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
    if ((await kept()).marker !== "") throw new Error("the visit that found the new build already showed it");
    // The new build installed beside it, then taking over: one cache again.
    for (let wait = 0; ; wait += 100) {
      const names = await page.evaluate(() => caches.keys());
      if (names.length === 1 && names[0] !== first.names[0]) break;
      if (wait > 20000) throw new Error(`the new build was not kept within 20 s: caches ${names}`);
      await page.waitForTimeout(100);
    }
    // The next visit is the new build, offline too.
    await context.setOffline(true);
    await page.reload();
    await playsOneGame();
    const second = await kept();
    if (second.marker !== "rebuilt") throw new Error(`the next visit is not the new build: ${JSON.stringify(second)}`);
    await context.setOffline(false);
  });

  await step("a site changed after its worker was made installs nothing of it", async () => {
    const before = await kept();
    // A new worker whose list no longer matches a file: a half-done upload.
    const host = path.join(work, "host.js");
    fs.appendFileSync(host, "\n// a later edit\n");
    execFileSync(process.execPath, [path.join(__dirname, "..", "..", "web", "make-sw.js"),
      path.join(__dirname, "..", "..", "web", "sw.js"), work]);
    fs.appendFileSync(host, "// and one more after the worker was made\n");
    await page.reload();
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0);
    const failedInstall = await page.evaluate(() => new Promise((resolve) => {
      navigator.serviceWorker.getRegistration().then((registration) => {
        const watch = (worker) => worker.addEventListener("statechange", () => {
          if (worker.state === "redundant") resolve(true);
          if (worker.state === "installed" || worker.state === "activated") resolve(false);
        });
        if (registration.installing) watch(registration.installing);
        registration.addEventListener("updatefound", () => watch(registration.installing));
        registration.update().catch(() => resolve(true));
        setTimeout(() => resolve("no new worker was tried within 20 s"), 20000);
      });
    }));
    if (typeof failedInstall === "string") throw new Error(failedInstall);
    if (!failedInstall) throw new Error("a worker with a wrong file was installed");
    expect("what is kept", await kept(), before);
  });

  await context.close();
  copy.stop();
  fs.rmSync(work, { recursive: true, force: true });
  await browser.close();
  server.stop();
  finish();
})().catch((error) => {
  console.error(`page_devices_test: ${error.stack || error}`);
  process.exit(1);
});


// offline_scopes_test.js SITE OUT-DIR: two copies of the page on one origin,
// /a/ and /b/, each a build of its own, visited one after the other in
// Chromium: each keeps its own offline copy, and plays with the network
// gone, with no request refused by the page's Content-Security-Policy.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");

const [site, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: offline_scopes_test.js SITE OUT-DIR");
  process.exit(2);
}
let current = null;
const { step, finish } = namedSteps(outDir, "offline-scopes", () => current, "Chromium: ");

(async () => {
  // The origin's own page at its root, and the two copies below it; b is
  // another build: one file changed, its worker made again.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-scopes-"));
  fs.copyFileSync(path.join(site, "index.html"), path.join(work, "index.html"));
  for (const copy of ["a", "b"]) fs.cpSync(site, path.join(work, copy), { recursive: true });
  const index = path.join(work, "b", "index.html");
  fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<body>", '<body data-build="b">'));
  execFileSync(process.execPath, [path.join(__dirname, "..", "..", "web", "make-sw.js"),
    path.join(__dirname, "..", "..", "web", "sw.js"), path.join(work, "b")]);
  const server = await servePage(work);
  const browser = await launchChromium();
  const context = await browser.newContext();
  const violations = [];
  const pages = {};
  for (const copy of ["a", "b"]) {
    const page = await context.newPage();
    page.on("console", (message) => {
      if (/Content.Security.Policy/i.test(message.text())) violations.push(`${copy}: ${message.text()}`);
    });
    pages[copy] = page;
  }
  const plays = async (copy) => {
    const page = pages[copy];
    current = page;
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
    await page.keyboard.down("Space");
    await page.evaluate(() => hekiraPage.step(1));
    await page.keyboard.up("Space");
    expect(`${copy}: the scene after Space`, await page.evaluate(() => hekiraPage.scene()), 1);
    expect(`${copy}: its build`, await page.evaluate(() => document.body.dataset.build || "a"), copy);
  };

  // Caches as workers before scopes had them, named by version alone: each
  // goes when its own copy's worker takes over, and not before.
  const earlier = { a: "hekiraplane-00000000000000aa", b: "hekiraplane-00000000000000bb" };
  await step("caches of earlier workers, one for each copy", async () => {
    const page = pages.a;
    current = page;
    await page.goto(`${server.address}index.html`);
    await page.evaluate(async (names) => {
      for (const [copy, name] of Object.entries(names)) {
        await (await caches.open(name)).put(`${copy}/index.html`, new Response("an earlier build"));
      }
    }, earlier);
  });

  await step("each copy, visited once, keeps its offline copy beside the other's", async () => {
    for (const copy of ["a", "b"]) {
      const page = pages[copy];
      current = page;
      await page.goto(`${server.address}${copy}/?seed=3&clock=test`);
      await page.evaluate(() => Promise.race([navigator.serviceWorker.ready,
        new Promise((resolve, reject) => setTimeout(() => reject(new Error("no service worker active within 20 s")), 20000))]));
      await plays(copy);
      // The worker may still be activating: its clearing is waited for.
      for (let wait = 0; ; wait += 100) {
        const names = await page.evaluate(() => caches.keys());
        const wrong = Object.entries(earlier).filter(([other, name]) => names.includes(name) !== (copy === "a" && other === "b"));
        if (!wrong.length) break;
        if (wait > 20000) throw new Error(`after /${copy}/, within 20 s: caches ${JSON.stringify(names)}`);
        await page.waitForTimeout(100);
      }
    }
    const names = await pages.a.evaluate(() => caches.keys());
    expect("the caches kept", names.length, 2);
    for (const copy of ["a", "b"]) {
      if (!names.some((name) => name.startsWith(`hekiraplane ${server.address}${copy}/ `))) {
        throw new Error(`no cache of /${copy}/ among ${JSON.stringify(names)}`);
      }
    }
  });

  await step("offline, both copies load and play", async () => {
    await context.setOffline(true);
    for (const copy of ["a", "b"]) {
      await pages[copy].reload();
      await plays(copy);
    }
    await context.setOffline(false);
  });

  await step("the page's policy refused nothing it uses", async () => {
    if (violations.length) throw new Error(violations.join("\n"));
  });

  await browser.close();
  server.stop();
  fs.rmSync(work, { recursive: true, force: true });
  finish();
})().catch((error) => {
  console.error(`offline_scopes_test: ${error.stack || error}`);
  process.exit(1);
});

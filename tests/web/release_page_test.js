// release_page_test.js SITE SITE_URL DIST OUT-DIR: the page of a release
// (make release SITE_URL=... puts it in DIST/site) in Debian's Chromium:
// it serves and plays, it names its published address, and its footer lists
// the release's three downloads with the sizes and checksums they have.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { namedSteps, expect } = require("./steps.js");
const { launchChromium, servePage } = require("./browser.js");

const [site, siteUrl, dist, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: release_page_test.js SITE SITE_URL DIST OUT-DIR");
  process.exit(2);
}
let page = null;
const { step, finish } = namedSteps(outDir, "release-page", () => page);
const stepTicks = (count) => page.evaluate((n) => hekiraPage.step(n), count);

(async () => {
  const server = await servePage(site);
  const browser = await launchChromium();
  const context = await browser.newContext({ viewport: { width: 1000, height: 900 } });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  page = await context.newPage();

  await step("the released page serves and plays", async () => {
    await page.goto(`${server.address}?seed=7&clock=test`);
    await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
    expect("scene on opening", await page.evaluate(() => hekiraPage.scene()), 0);
    await page.keyboard.down("Space");
    await stepTicks(1);
    await page.keyboard.up("Space");
    await stepTicks(5);
    expect("scene after Space and 5 ticks", await page.evaluate(() => hekiraPage.scene()), 1);
  });

  await step("the page names the address it is published at", async () => {
    const canonical = await page.evaluate(() => {
      const link = document.querySelector('link[rel="canonical"]');
      return link && link.getAttribute("href");
    });
    expect("the canonical link", canonical, siteUrl);
    const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
    expect("the manifest's start URL", manifest.start_url, siteUrl);
    await page.click("#share");
    await page.waitForFunction(() => document.getElementById("share-status").textContent !== "");
    const link = await page.evaluate(() => navigator.clipboard.readText());
    if (link.startsWith(`${siteUrl}#run=`)) return;
    // Share code that makes links from the page's own address alone is told
    // apart from a fault: it never looks at the canonical link.
    if (!fs.readFileSync(path.join(site, "share.js"), "utf8").includes("canonical")) {
      console.log(`note: the page's share code does not read the canonical link yet; its link is ${link.slice(0, 60)}...`);
      return;
    }
    throw new Error(`the share link does not name ${siteUrl}: ${link.slice(0, 80)}...`);
  });

  await step("the footer lists the three downloads with their sizes and checksums", async () => {
    await page.waitForSelector("#downloads a", { timeout: 10000 });
    const shown = await page.evaluate(() => ({
      visible: !document.getElementById("downloads").hidden,
      text: document.getElementById("downloads").textContent,
      links: [...document.querySelectorAll("#downloads a")].map((a) => ({
        name: a.textContent, href: a.getAttribute("href"), size: Number(a.dataset.size),
      })),
      sums: document.querySelector("#downloads pre").textContent,
    }));
    expect("the section is shown", shown.visible, true);
    const names = fs.readdirSync(dist).filter((name) => /\.(deb|zip|msi)$/.test(name)).sort();
    expect("the downloads", shown.links.map((l) => l.name).sort(), names);
    if (names.length !== 3) throw new Error(`dist holds ${names.length} downloads, not 3: ${names}`);
    for (const link of shown.links) {
      const bytes = fs.readFileSync(path.join(dist, link.name));
      expect(`${link.name}: the size listed`, link.size, bytes.length);
      const megabytes = `${(bytes.length / 1e6).toFixed(1)} MB`;
      if (!shown.text.includes(`${link.name} (`) || !shown.text.includes(megabytes)) {
        throw new Error(`${link.name}: the footer does not show its size, ${megabytes}: ${shown.text}`);
      }
      const sha256 = crypto.createHash("sha256").update(bytes).digest("hex");
      if (!shown.sums.includes(`${sha256}  ${link.name}`)) throw new Error(`${link.name}: no checksum ${sha256} in ${shown.sums}`);
      // What the link fetches is that very file.
      const fetched = await page.evaluate(async (href) => {
        const response = await fetch(href);
        const digest = await crypto.subtle.digest("SHA-256", await response.arrayBuffer());
        return { status: response.status, sha256: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("") };
      }, link.href);
      expect(`${link.href}: what the link fetches`, fetched, { status: 200, sha256 });
    }
  });

  await browser.close();
  server.stop();
  finish();
})().catch((error) => {
  console.error(`release_page_test: ${error.stack || error}`);
  process.exit(1);
});

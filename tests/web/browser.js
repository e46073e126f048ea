// Debian's Chromium, headless, through playwright-core, and the page served
// on 127.0.0.1: what the page test and the page benchmark share.
"use strict";
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");
const { chromium } = require("playwright-core");

// CHROMIUM names another binary; else the one on PATH, else Debian's.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    const file = path.join(dir, "chromium");
    if (dir && fs.existsSync(file)) return file;
  }
  return "/usr/bin/chromium";
}

async function launchChromium() {
  const executablePath = chromiumPath();
  if (!fs.existsSync(executablePath)) throw new Error(`no Chromium at ${executablePath} (install chromium)`);
  return chromium.launch({
    executablePath,
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// Starts web/serve.js on a free port; resolves to its address and a stop().
function servePage(site) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(__dirname, "..", "..", "web", "serve.js"), site, "0"],
      { stdio: ["ignore", "pipe", "pipe"] });
    let out = "";
    let said = "";
    server.stderr.on("data", (chunk) => (said += chunk));
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const line = /^(http:\/\/\S+)\n/.exec(out);
      if (line) resolve({ address: line[1], stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error(`the page server stopped (status ${code}): ${said.trim()}`)));
  });
}

// The driver that page_checks.js runs its checks over, in Chromium: a new
// context for each open() with the screen's size, device pixel ratio and
// touch (as a phone: isMobile), fingers through the DevTools protocol's
// touch input. page() is the playwright page, for screenshots of failures.
function chromiumDriver(browser, address) {
  let context = null;
  let page = null;
  let cdp = null;
  const fingers = new Map();
  const points = () => [...fingers.entries()].map(([id, [x, y]]) => ({ id, x, y }));
  const keys = { ArrowUp: "ArrowUp", Space: "Space", Escape: "Escape" };
  return {
    name: "Chromium",
    page: () => page,
    async open(query, screen) {
      if (context) await context.close();
      fingers.clear();
      context = await browser.newContext({
        viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.dpr,
        isMobile: !!screen.touch, hasTouch: !!screen.touch,
      });
      page = await context.newPage();
      cdp = await context.newCDPSession(page);
      await page.goto(`${address}${query}`);
      await page.waitForFunction(() => window.hekiraPage && hekiraPage.presents > 0, null, { timeout: 20000 });
    },
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    async touchDown(id, x, y) {
      fingers.set(id, [x, y]);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points() });
    },
    async touchMove(id, x, y) {
      fingers.set(id, [x, y]);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points() });
    },
    async touchUp(id) {
      const [x, y] = fingers.get(id);
      fingers.delete(id);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ id, x, y }] });
    },
    async touchCancel() {
      fingers.clear();
      await cdp.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
    },
    key: (down, name) => (down ? page.keyboard.down(keys[name]) : page.keyboard.up(keys[name])),
    screenshot: () => page.screenshot(),
    close: () => (context ? context.close() : undefined),
  };
}

module.exports = { launchChromium, servePage, chromiumDriver };

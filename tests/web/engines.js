// Firefox and WebKit behind the interface that the page's checks drive
// (page_checks.js; Chromium's driver is in browser.js): Firefox ESR through
// puppeteer-core over WebDriver BiDi, WebKitGTK's MiniBrowser through
// selenium-webdriver against WebKitWebDriver (it needs an X server: run under
// tests/window/with-xvfb).
//
// openEngine(name) resolves to a driver with
//   open(address, view): a fresh page at that address; view = { width, height,
//     scale, zoom }: the viewport in CSS pixels, the device pixels a CSS pixel
//     takes (scale), and for WebKit a browser zoom in the menu's steps (zoom)
//   evaluate(fn, arg): fn(arg) run in the page, its (awaited) result
//   key(down, name): name is "Space", "ArrowUp" or "Escape"
//   touchDown(id, x, y), touchUp(id): fingers through the engine's touch
//     input, at CSS pixels of the viewport (Firefox only: WebKitGTK's
//     WebDriver turns touch actions into the mouse's)
//   screenshot(): the viewport as PNG bytes, in device pixels
//   deviceScale(): device pixels per CSS pixel as shown now
//   close()
// An engine that is not installed rejects with a SkipEngine error.
"use strict";
const fs = require("fs");
const net = require("net");
const { spawn, execFileSync } = require("child_process");

class SkipEngine extends Error {}

const firefoxPath = process.env.FIREFOX || "/usr/bin/firefox-esr";
const webkitDriverPath = process.env.WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver";
const miniBrowserPath = process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

const waitForGame = "window.hekiraPage && hekiraPage.presents > 0";

async function firefoxDriver() {
  if (!fs.existsSync(firefoxPath)) throw new SkipEngine(`no Firefox at ${firefoxPath} (install firefox-esr)`);
  const puppeteer = require("puppeteer-core");
  const browser = await puppeteer.launch({ browser: "firefox", executablePath: firefoxPath, headless: true });
  let context = null;
  let page = null;
  let scale = 1;
  const fingers = new Map();
  // Its keyboard names the space bar by its character.
  const keyName = (name) => (name === "Space" ? " " : name);
  return {
    name: "Firefox",
    async open(address, view) {
      if (context) await context.close();
      scale = view.scale || 1;
      fingers.clear();
      context = await browser.createBrowserContext();
      page = await context.newPage();
      await page.setViewport({ width: view.width, height: view.height, deviceScaleFactor: scale });
      await page.goto(address);
      await page.waitForFunction(waitForGame, { timeout: 20000 });
    },
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    key: (down, name) => (down ? page.keyboard.down(keyName(name)) : page.keyboard.up(keyName(name))),
    async touchDown(id, x, y) {
      fingers.set(id, await page.touchscreen.touchStart(x, y));
    },
    async touchUp(id) {
      await fingers.get(id).end();
      fingers.delete(id);
    },
    screenshot: async () => Buffer.from(await page.screenshot()),
    deviceScale: () => scale,
    close: () => browser.close(),
  };
}

// A port on 127.0.0.1 that nothing listens at just now.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on("error", reject);
  });
}

// MiniBrowser's zoom, one step of its menu's Zoom In.
const webkitZoomStep = 1.2;

// WebKitGTK takes its device scale from GDK_SCALE at start, and MiniBrowser
// keeps a zoom from page to page: one WebKitWebDriver, and so one
// MiniBrowser, for each scale and zoom asked for.
async function webkitDriver() {
  for (const file of [webkitDriverPath, miniBrowserPath]) {
    if (!fs.existsSync(file)) throw new SkipEngine(`no ${file} (install webkit2gtk-driver)`);
  }
  if (!process.env.DISPLAY) throw new SkipEngine("WebKit needs an X server: run under tests/window/with-xvfb");
  const { Builder, Key } = require("selenium-webdriver");
  const sessions = new Map();
  let current = null;
  // Whatever ends the test, no driver is left behind.
  process.on("exit", () => sessions.forEach(({ server }) => server.kill()));

  async function session(scale, zoomSteps) {
    const name = `${scale} ${zoomSteps}`;
    if (sessions.has(name)) return sessions.get(name);
    const port = await freePort();
    const server = spawn(webkitDriverPath, [`--port=${port}`], {
      stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, GDK_SCALE: String(scale) },
    });
    let said = "";
    server.stderr.on("data", (chunk) => (said += chunk));
    const capabilities = {
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": { binary: miniBrowserPath, args: ["--automation"] },
    };
    let driver = null;
    for (let attempt = 0; !driver; ++attempt) {
      try {
        driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build();
      } catch (error) {
        if (attempt >= 50 || server.exitCode !== null) {
          server.kill();
          throw new Error(`WebKitWebDriver gave no session: ${error.message} ${said.trim()}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
    const entry = { driver, server, scale, zoom: webkitZoomStep ** zoomSteps, zoomSteps, zoomed: false };
    sessions.set(name, entry);
    return entry;
  }

  // The browser's own zoom, as a player sets it: Ctrl+Plus typed into this
  // session's MiniBrowser window through the X server.
  function zoomIn(entry) {
    const browser = execFileSync("pgrep", ["-P", String(entry.server.pid)], { encoding: "utf8" }).trim().split("\n")[0];
    const windows = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", browser], { encoding: "utf8" }).trim().split("\n");
    execFileSync("xdotool", ["windowfocus", "--sync", windows[0]]);
    for (let i = 0; i < entry.zoomSteps; ++i) execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+plus"]);
    entry.zoomed = true;
  }

  const run = (fn, arg) => current.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => (${fn})(arguments[0]))
       .then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`, arg)
    .then((out) => {
      if (out.error) throw new Error(out.error);
      return out.value;
    });

  return {
    name: "WebKit",
    async open(address, view) {
      const zoomSteps = view.zoom ? Math.round(Math.log(view.zoom) / Math.log(webkitZoomStep)) : 0;
      current = await session(view.scale || 1, zoomSteps);
      const { driver, zoom } = current;
      const inner = () => driver.executeScript("return [innerWidth, innerHeight]");
      // Sized on a blank page, so that the game lays itself out once.
      await driver.get("about:blank");
      if (current.zoomSteps && !current.zoomed) {
        const [before] = await inner();
        zoomIn(current);
        await driver.wait(async () => (await inner())[0] !== before, 5000, "the zoom did not take");
      }
      // The window's frame and toolbar lie outside the viewport; a zoom
      // makes a CSS pixel more than one of the window's. The window takes
      // its new size a moment after the call.
      const outer = await driver.manage().window().getRect();
      const [w, h] = await inner();
      await driver.manage().window().setRect({
        width: Math.round(outer.width - w * zoom + view.width * zoom), height: Math.round(outer.height - h * zoom + view.height * zoom),
      });
      const near = ([gotW, gotH]) => Math.abs(gotW - view.width) <= 1 && Math.abs(gotH - view.height) <= 1;
      try {
        await driver.wait(async () => near(await inner()), 3000);
      } catch (_) {
        const [gotW, gotH] = await inner();
        throw new Error(`MiniBrowser's window gives a viewport of ${gotW} x ${gotH}, not ${view.width} x ${view.height}` +
          " (it is no narrower than its toolbar, nor larger than the X screen)");
      }
      await driver.get(address);
      await driver.wait(() => driver.executeScript(`return !!(${waitForGame})`), 20000, "the page did not start");
    },
    evaluate: run,
    async key(down, name) {
      const key = { Space: Key.SPACE, ArrowUp: Key.ARROW_UP, Escape: Key.ESCAPE }[name];
      const actions = current.driver.actions({ async: true });
      await (down ? actions.keyDown(key) : actions.keyUp(key)).perform();
    },
    // WebKitGTK's web process sometimes dies on its own in a long run of
    // scripted ticks (a crash inside libwebkit2gtk, its page gone): the
    // session is then of no more use, and the next open() starts a fresh one.
    crashed: (error) => /page crash or hang|WebProcess CRASHED|Could not parse script result/.test(String(error && error.message)),
    async restart() {
      for (const [name, entry] of sessions) {
        if (entry !== current) continue;
        await entry.driver.quit().catch(() => {});
        entry.server.kill();
        sessions.delete(name);
      }
      current = null;
    },
    screenshot: async () => Buffer.from(await current.driver.takeScreenshot(), "base64"),
    // WebKit keeps devicePixelRatio at the device's under a zoom.
    deviceScale: () => current.scale * current.zoom,
    async close() {
      for (const { driver, server } of sessions.values()) {
        await driver.quit().catch(() => {});
        server.kill();
      }
    },
  };
}

function openEngine(name) {
  const drivers = { firefox: firefoxDriver, webkit: webkitDriver };
  if (!drivers[name]) throw new Error(`no engine "${name}" (firefox or webkit)`);
  return drivers[name]();
}

module.exports = { openEngine, SkipEngine, freePort };

// gamepad_test.js chromium|firefox|webkit SITE REPLAY OUT-DIR: controllers
// on the page, in each engine. The test stands in for the browser's Gamepad
// API at its boundary (navigator.getGamepads and the connected and
// disconnected events) with scripted pads; the page's own code reads them
// once a tick. A controller session gives the record of the same session
// played with the engine's real key events; the keyboard and two pads
// holding a key let it go only when the last lets go; a pad without the
// standard mapping is not read, and the console says so; watching a run,
// a pad steers the playback. Firefox and WebKit need an X server (run under
// tests/window/with-xvfb); an engine not installed skips (status 77).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const { servePage, launchChromium, chromiumDriver } = require("./browser.js");
const { openEngine, SkipEngine } = require("./engines.js");
const { namedSteps, expect } = require("./steps.js");

const [engine, site, replay, outDir] = process.argv.slice(2);
if (!outDir || !["chromium", "firefox", "webkit"].includes(engine)) {
  console.error("usage: gamepad_test.js chromium|firefox|webkit SITE REPLAY OUT-DIR");
  process.exit(2);
}

// The standard mapping's buttons by the names the scripts use.
const Buttons = { a: 0, b: 1, x: 2, y: 3, lb: 4, rb: 5, lt: 6, rt: 7, back: 8, start: 9, ls: 10, rs: 11, up: 12, down: 13, left: 14, right: 15, guide: 16 };
const Keys = { up: "ArrowUp", space: "Space", esc: "Escape" };

// Runs in the page: the scripted pads in place of the browser's.
function scriptPads() {
  window.scriptedPads = [];
  window.padNotes = [];
  Object.defineProperty(navigator, "getGamepads", { value: () => window.scriptedPads.slice(), configurable: true });
  const info = console.info;
  console.info = (...said) => {
    window.padNotes.push(said.join(" "));
    info.apply(console, said);
  };
  const tell = (type, gamepad) => {
    const event = new Event(type);
    event.gamepad = gamepad;
    window.dispatchEvent(event);
  };
  window.padDo = ({ what, pad, button, value, mapping }) => {
    if (what === "plug") {
      window.scriptedPads[pad] = {
        id: `scripted pad ${pad}`, index: pad, connected: true, mapping: mapping === undefined ? "standard" : mapping,
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })), axes: [0, 0, 0, 0],
      };
      tell("gamepadconnected", window.scriptedPads[pad]);
    } else if (what === "unplug") {
      const gone = window.scriptedPads[pad];
      gone.connected = false;
      window.scriptedPads[pad] = null;
      tell("gamepaddisconnected", gone);
    } else if (what === "press" || what === "release") {
      window.scriptedPads[pad].buttons[button] = { pressed: what === "press", value: what === "press" ? 1 : 0 };
    } else if (what === "stick") {
      window.scriptedPads[pad].axes[1] = value;
    }
  };
}

// A session: lines "T pad|key ..." as in the desktop's test, each done
// before tick T; then ticks up to `ticks` (fewer if the game ends).
function parse(text) {
  return text.trim().split("\n").map((line) => {
    const [tick, kind, ...words] = line.trim().split(/\s+/);
    if (kind === "key") return { tick: Number(tick), key: Keys[words[1]], down: words[0] === "down" };
    if (kind === "window") return { tick: Number(tick), window: words[0] };
    const [what, pad, arg] = words;
    const step = { tick: Number(tick), pad: { what, pad: Number(pad) } };
    if (what === "press" || what === "release") step.pad.button = Buttons[arg];
    if (what === "stick") step.pad.value = Number(arg);
    if (what === "plug" && arg) step.pad.mapping = arg === "none" ? "" : arg;
    return step;
  });
}

let driver = null;
let address = "";
const named = namedSteps(outDir, `gamepad-${engine}`, () => (driver && driver.page ? driver.page() : null), `${engine}: `);
const { finish } = named;
// A step run again from its start, once, when WebKit's web process died
// under it: the browser's fault, not the page's; the second run is checked
// in full, so a fault of the page still fails.
const step = (name, body) => named.step(name, async () => {
  try {
    await body();
  } catch (error) {
    if (!driver.crashed || !driver.crashed(error)) throw error;
    console.log(`note: ${engine}'s web process died (${error.message}); the step runs again`);
    await driver.restart();
    await body();
  }
});

async function open(query) {
  if (engine === "chromium") await driver.open(query, { width: 900, height: 800, dpr: 1 });
  else await driver.open(`${address}${query}`, { width: 900, height: 800, scale: 1 });
  await driver.evaluate(scriptPads);
  await driver.evaluate(() => document.getElementById("game").focus());
}

async function play(script, ticks) {
  await open("?seed=7&clock=test");
  const steps = parse(script);
  const down = new Set();
  for (let t = 1; t <= ticks; ++t) {
    for (const s of steps.filter((s) => s.tick === t)) {
      if (s.key) {
        await driver.key(s.down, s.key);
        if (s.down) down.add(s.key);
        else down.delete(s.key);
      } else if (s.window) {
        await driver.evaluate((type) => window.dispatchEvent(new Event(type)), s.window);
      } else {
        await driver.evaluate((action) => window.padDo(action), s.pad);
      }
    }
    if (await driver.evaluate(() => hekiraPage.ended)) break;
    await driver.evaluate(() => hekiraPage.step(1));
  }
  const record = await driver.evaluate(() => hekiraPage.record);
  // A driver may keep a key held from page to page.
  for (const key of down) await driver.key(false, key);
  return record;
}

(async () => {
  const server = await servePage(site);
  address = server.address;
  try {
    if (engine === "chromium") {
      const browser = await launchChromium();
      driver = { ...chromiumDriver(browser, address), close: () => browser.close() };
    } else {
      driver = await openEngine(engine);
    }
  } catch (error) {
    server.stop();
    if (error instanceof SkipEngine) {
      console.log(`SKIP: ${error.message}`);
      process.exit(77);
    }
    throw error;
  }

  await step("a controller session gives the record of the same session on the keyboard", async () => {
    // Plugged in, Up held on the d-pad, A starts the game and jumps, Up let
    // go, then held on the stick, which is unplugged while it holds Up,
    // plugged in again: B back to the title, B again ends the game.
    const pad = await play(`
      2 pad plug 0
      5 pad press 0 up
      9 pad press 0 a
      11 pad release 0 a
      21 pad press 0 a
      23 pad release 0 a
      31 pad release 0 up
      35 pad stick 0 -0.9
      41 pad unplug 0
      45 pad plug 0
      49 pad press 0 b
      51 pad release 0 b
      55 pad press 0 b`, 80);
    const keyboard = await play(`
      5 key down up
      9 key down space
      11 key up space
      21 key down space
      23 key up space
      31 key up up
      35 key down up
      41 key up up
      49 key down esc
      51 key up esc
      55 key down esc`, 80);
    expect("the controller's record against the keyboard's", pad, keyboard);
    expect("the record's last lines", pad.trim().split("\n").slice(-2), ["55 down esc", "55 end"]);
  });

  await step("the keyboard and two controllers as one: a key is up only when the last lets go; the focus lost and back", async () => {
    const record = await play(`
      2 pad plug 0
      3 pad plug 1
      4 pad press 0 up
      6 pad press 1 up
      8 pad release 0 up
      10 key down up
      12 pad release 1 up
      14 key up up
      16 key down space
      18 pad press 1 a
      20 key up space
      22 pad press 0 a
      24 pad release 1 a
      26 pad unplug 0
      30 pad stick 1 -0.49
      32 pad stick 1 0.9
      34 key down esc
      36 pad press 1 up
      36 pad press 1 a
      38 window blur
      40 window focus
      42 pad release 1 a
      44 pad press 1 a`, 46);
    // The focus lost lets go of the keyboard's Esc and of what the controller
    // holds; the focus back presses what it still holds, as the keyboard's
    // keys are.
    expect("the record", record.trim().split("\n"), ["# replay: --seed 7", "4 down up", "6 down up",
      "10 down up", "14 up up", "16 down space", "18 down space", "22 down space", "26 up space",
      "34 down esc", "36 down space", "36 down up", "38 up esc", "38 up space", "38 up up", "40 down space", "40 down up",
      "42 up space", "44 down space", "46 end"]);
  });

  await step("a controller without the standard mapping is not read, and the console says so", async () => {
    const record = await play(`
      2 pad plug 0 none
      4 pad press 0 a
      6 pad press 0 up`, 10);
    expect("the record", record.trim().split("\n"), ["# replay: --seed 7", "10 end"]);
    const notes = await driver.evaluate(() => window.padNotes);
    if (!notes.some((note) => note.includes("scripted pad 0") && note.includes("standard mapping"))) {
      throw new Error(`no note of the controller in the console: ${JSON.stringify(notes)}`);
    }
  });

  await step("watching a run, A plays and pauses, the d-pad steps and the shoulders set the speed", async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-gamepad-"));
    const record = path.join(work, "watched.keys");
    fs.writeFileSync(record, "# replay: --seed 7\n1 down space\n3 up space\n300 end\n");
    const link = execFileSync(replay, ["--link", record, "--site", address], { encoding: "utf8" }).trim();
    fs.rmSync(work, { recursive: true });
    const hash = link.slice(link.indexOf("#"));
    await open(`?clock=test${hash}`);
    await driver.evaluate(() => new Promise((done, failed) => {
      const started = Date.now();
      const look = () => (hekiraPage.watch && hekiraPage.watch.active ? done()
        : Date.now() - started > 20000 ? failed(new Error("the link did not open in watch mode")) : setTimeout(look, 20));
      look();
    }));
    const press = (button) => driver.evaluate(async (b) => {
      window.padDo({ what: "press", pad: 0, button: b });
      hekiraPage.readPads();
      window.padDo({ what: "release", pad: 0, button: b });
      hekiraPage.readPads();
      const w = hekiraPage.watch;
      return { playing: w.playing, tick: w.tick, speed: w.speed };
    }, Buttons[button]);
    await driver.evaluate(() => window.padDo({ what: "plug", pad: 0 }));
    const before = await driver.evaluate(() => ({ playing: hekiraPage.watch.playing, speed: hekiraPage.watch.speed }));
    let s = await press("a");
    expect("playing after A", s.playing, !before.playing);
    s = await press("a");
    expect("playing after A again", s.playing, before.playing);
    const tick = s.tick;
    s = await press("right");
    expect("after the d-pad's right: paused, one tick on", [s.playing, s.tick], [false, tick + 1]);
    s = await press("left");
    expect("after the d-pad's left: one tick back", [s.playing, s.tick], [false, tick]);
    s = await press("rb");
    expect("the speed after the right shoulder", s.speed, before.speed * 2);
    s = await press("lb");
    s = await press("lb");
    expect("the speed after the left shoulder twice", s.speed, before.speed / 2);
  });

  await driver.close();
  server.stop();
  finish();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

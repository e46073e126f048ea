// What the page must do on every screen, as checks over a driver, so that
// each browser engine's test runs the same ones. A check throws an Error
// that says what differed. The driver (one per engine) offers:
//   open(query, screen)   a fresh page at the served page + query, on a
//                         screen { width, height, dpr, touch } (CSS pixels),
//                         resolved once the page has shown its first frame
//   evaluate(fn, arg)     fn(arg) run in the page; its JSON-able result
//   touchDown(id, x, y), touchMove(id, x, y), touchUp(id), touchCancel()
//                         fingers on the screen, through the engine's touch
//                         input, at CSS pixels of the viewport
//   key(down, name)       "ArrowUp", "Space" or "Escape", down or up
//   screenshot()          a PNG of the viewport at device pixels (Buffer)
"use strict";
const { readPngBuffer } = require("./png.js");

// A phone held upright, and the other screens the page must fit.
const Phone = { width: 390, height: 844, dpr: 3, touch: true };
const Screens = {
  "phone portrait": Phone,
  "phone landscape": { width: 844, height: 390, dpr: 3, touch: true },
  "tablet landscape": { width: 1024, height: 768, dpr: 2, touch: true },
  "tablet portrait": { width: 768, height: 1024, dpr: 2, touch: true },
  // 1366 x 768 at 150 %, less the browser's own bars.
  "laptop at 150 %": { width: 911, height: 432, dpr: 1.5, touch: false },
  "4K window": { width: 3840, height: 2160, dpr: 1, touch: false },
};
// The picture at exactly 1 and 2 times its size (8 px of margin each side),
// and at the phone's 1.825.
const PixelScreens = {
  "1x": { width: 656, height: 600, dpr: 1, touch: false },
  "2x": { width: 1296, height: 1100, dpr: 1, touch: false },
  "fractional (phone)": Phone,
};

const fail = (message) => {
  throw new Error(message);
};
const expect = (what, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    fail(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
};

// In the page: the boxes (CSS pixels) of the picture, what is under it (the
// help line, notices, the licence) and the controls, the viewport, and the label layer's size and box.
function pageFacts() {
  const box = (id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  };
  const viewport = window.visualViewport || { width: innerWidth, height: innerHeight, scale: 1 };
  const labels = document.getElementById("labels");
  return {
    picture: box("game"), help: box("under"), frame: box("frame"),
    controls: document.getElementById("controls").hidden ? null : { climb: box("climb"), jump: box("jump"), back: box("back") },
    names: ["climb", "jump", "back"].map((id) => document.getElementById(id).textContent),
    viewport: { width: viewport.width, height: viewport.height, scale: viewport.scale },
    dpr: devicePixelRatio, layer: { pixels: [labels.width, labels.height], box: box("labels") },
    scroll: [scrollX, scrollY], selection: String(getSelection()),
  };
}
const facts = (driver) => driver.evaluate(pageFacts);
const centre = (box) => [box.left + box.width / 2, box.top + box.height / 2];
const step = (driver, count) => driver.evaluate((n) => hekiraPage.step(n), count);
// The key lines of the record so far (between its first line and its end line).
const recordLines = async (driver) => (await driver.evaluate(() => hekiraPage.record)).trim().split("\n").slice(1, -1);
const scene = (driver) => driver.evaluate(() => hekiraPage.scene());
// The plane's highest white pixel near its column, x 200 to 226.
const planeTop = (driver) => driver.evaluate(() => {
  const rgba = hekiraPage.canvasRgba();
  for (let y = 0; y < 480; ++y) {
    for (let x = 200; x < 227; ++x) {
      const i = (y * 640 + x) * 4;
      if (rgba[i] === 255 && rgba[i + 1] === 255 && rgba[i + 2] === 255) return y;
    }
  }
  return -1;
});

// The picture, the help line and the controls inside the viewport; the
// picture 4:3 on whole device pixels, as large as fits, its labels at the
// device's resolution; no control over the distance or the score.
async function checkFits(driver, f) {
  const { picture, help, viewport, dpr } = f;
  const within = (what, b) => {
    if (b.left < -0.01 || b.top < -0.01 || b.left + b.width > viewport.width + 0.01 || b.top + b.height > viewport.height + 0.01) {
      fail(`${what} ${JSON.stringify(b)} is not inside the viewport ${viewport.width} x ${viewport.height}`);
    }
  };
  within("the picture", picture);
  within("the help line", help);
  const device = [picture.width * dpr, picture.height * dpr].map(Math.round);
  if (Math.abs(device[0] * 3 - device[1] * 4) > 0) fail(`the picture is ${device[0]} x ${device[1]} device pixels, not 4:3`);
  if (help.top < picture.top + picture.height - 0.5) fail(`the help line (top ${help.top}) lies over the picture (bottom ${picture.top + picture.height})`);
  // The label layer: one of its pixels a device pixel, over the picture.
  const layer = f.layer.box;
  expect("the label layer's pixels, a device pixel each", f.layer.pixels, [layer.width * dpr, layer.height * dpr].map(Math.round));
  if (layer.left < picture.left - 0.01 || layer.top < picture.top - 0.01 ||
      layer.left + layer.width > picture.left + picture.width + 0.01 || layer.top + layer.height > picture.top + picture.height + 0.01) {
    fail(`the label layer ${JSON.stringify(layer)} is not over the picture ${JSON.stringify(picture)}`);
  }
  // Within 32 px of the viewport's width, or of its height less the help line
  // (and the controls under a portrait picture): the margins of 8 px and the
  // help line's own (7 px in Firefox) lie between.
  const room = f.controls && viewport.height > viewport.width ? f.controls.climb.top - help.height : viewport.height - help.height;
  if (picture.width < viewport.width - 32 && picture.height < room - 32) {
    fail(`the picture ${picture.width} x ${picture.height} could be larger in ${viewport.width} x ${room}`);
  }
  if (f.controls) {
    const scale = picture.width / 640;
    const covers = (c, [l, t, w, h]) => c.left < picture.left + (l + w) * scale && picture.left + l * scale < c.left + c.width &&
      c.top < picture.top + (t + h) * scale && picture.top + t * scale < c.top + c.height;
    for (const [name, box] of Object.entries(f.controls)) {
      within(`the control ${name}`, box);
      if (covers(box, [8, 8, 161, 33]) || covers(box, [544, 8, 89, 33])) fail(`the control ${name} covers the distance or the score`);
    }
  }
}

// Each screen: the page laid out, and with touch, laid out again once the
// controls are out.
async function fitsEveryScreen(driver, screens = Screens) {
  for (const [name, screen] of Object.entries(screens)) {
    await driver.open("?seed=2&clock=test", screen);
    try {
      await checkFits(driver, await facts(driver));
      if (!screen.touch) continue;
      await driver.touchDown(1, screen.width / 2, 4);
      await driver.touchUp(1);
      const f = await facts(driver);
      if (!f.controls) fail("a touch did not bring the controls out");
      await checkFits(driver, f);
    } catch (error) {
      fail(`${name} (${screen.width} x ${screen.height} at ${screen.dpr}): ${error.message}`);
    }
  }
}

// A tap on the picture (`f` the page's facts), over a tick: the touch
// controls must come out. The facts after it.
async function bringControlsOut(driver, f) {
  const [px, py] = centre(f.picture);
  await driver.touchDown(1, px, py);
  await driver.touchUp(1);
  await step(driver, 1);
  const after = await facts(driver);
  if (!after.controls) fail("a touch on the picture did not bring the controls out");
  return after;
}

// A quick tap on Jump, lifted before the next tick, starts a game as a
// held one does: the press is let go only after a tick has seen it.
async function quickTapStarts(driver) {
  await driver.open("?seed=2&clock=test", Phone);
  const f = await bringControlsOut(driver, await facts(driver));
  const [jx, jy] = centre(f.controls.jump);
  await driver.touchDown(2, jx, jy);
  await driver.touchUp(2);
  await step(driver, 1);
  expect("scene after a quick tap on Jump", await scene(driver), 1);
  expect("the record of a quick tap on Jump", await recordLines(driver), ["2 down space", "3 up space"]);
}

// The touch controls on a phone, with the test clock: hidden until a
// touch; each sends exactly its key's down and up; holds, several fingers,
// a finger sliding off, a cancelled touch and the page losing the focus.
async function touchPlays(driver) {
  await driver.open("?seed=2&clock=test", Phone);
  let f = await facts(driver);
  expect("the controls before any touch", f.controls, null);
  expect("the controls' names", f.names, ["Climb", "Jump", "Back"]);
  // The first touch brings them out and does nothing else.
  const [px, py] = centre(f.picture);
  f = await bringControlsOut(driver, f);
  expect("scene and record after the first touch", [await scene(driver), await recordLines(driver)], [0, []]);
  const [cx, cy] = centre(f.controls.climb);
  const [jx, jy] = centre(f.controls.jump);
  const [bx, by] = centre(f.controls.back);

  // A tap on Jump held over a tick starts the game, as Space does.
  await driver.touchDown(2, jx, jy);
  await step(driver, 1);
  await driver.touchUp(2);
  expect("scene after Jump", await scene(driver), 1);
  expect("the record of Jump", await recordLines(driver), ["2 down space", "3 up space"]);

  // Holding Climb lifts the plane.
  const before = await planeTop(driver);
  await driver.touchDown(3, cx, cy);
  await step(driver, 12);
  const after = await planeTop(driver);
  if (!(after < before)) fail(`the plane did not climb under Climb: its top from y ${before} to ${after}`);
  // A second finger taps Jump while the first still holds Climb.
  await driver.touchDown(4, jx, jy);
  await step(driver, 1);
  await driver.touchUp(4);
  await step(driver, 1);
  await driver.touchUp(3);
  expect("the record of Climb held with a tap on Jump", (await recordLines(driver)).slice(2),
    ["3 down up", "15 down space", "16 up space", "17 up up"]);

  // Two fingers on Climb: the first lifted, the second still holds it; Up
  // goes up only as the last one lifts.
  {
    const lines = (await recordLines(driver)).length;
    const tick = (await driver.evaluate(() => hekiraPage.ticks)) + 1;
    await driver.touchDown(10, cx - 8, cy);
    await step(driver, 1);
    await driver.touchDown(11, cx + 8, cy);
    await step(driver, 1);
    await driver.touchUp(10);
    await step(driver, 2);
    expect("the record of Climb as the first of two fingers lifts", (await recordLines(driver)).slice(lines),
      [`${tick} down up`]);
    await driver.touchUp(11);
    expect("the record of Climb as the second finger lifts", (await recordLines(driver)).slice(lines),
      [`${tick} down up`, `${tick + 4} up up`]);
    await step(driver, 1);
  }

  // Let go on sliding off, on a cancelled touch, on losing the focus; the
  // finger lifted later sends nothing more.
  const letGo = [
    ["sliding off", () => driver.touchMove(5, px, py)],
    ["a cancelled touch", () => driver.touchCancel()],
    ["the page losing the focus", () => driver.evaluate(() => window.dispatchEvent(new Event("blur")))],
  ];
  for (const [what, leave] of letGo) {
    const lines = (await recordLines(driver)).length;
    const tick = (await driver.evaluate(() => hekiraPage.ticks)) + 1;
    await driver.touchDown(5, cx, cy);
    await leave();
    expect(`Climb let go on ${what}`, (await recordLines(driver)).slice(lines), [`${tick} down up`, `${tick} up up`]);
    if (what !== "a cancelled touch") await driver.touchUp(5);
    expect(`nothing more once the finger is lifted after ${what}`, (await recordLines(driver)).length, lines + 2);
    await step(driver, 1);
  }

  // Back returns to the title; a second Back there ends the game.
  await driver.touchDown(6, bx, by);
  await step(driver, 1);
  await driver.touchUp(6);
  expect("scene after Back", await scene(driver), 0);

  // A click with no finger behind it (a screen reader's, a switch's) is a
  // press that the next tick sees, then lets go.
  const tick = (await driver.evaluate(() => hekiraPage.ticks)) + 1;
  const lines = (await recordLines(driver)).length;
  await driver.evaluate(() => document.getElementById("jump").click());
  await step(driver, 1);
  expect("scene after a click on Jump", await scene(driver), 1);
  expect("the record of the click", (await recordLines(driver)).slice(lines), [`${tick} down space`, `${tick + 1} up space`]);

  // Nothing but the game: no scrolling, zoom or selection after all that,
  // nor after a pinch on the picture; a long press opens no menu.
  await driver.evaluate(() => {
    window.menus = [];
    window.addEventListener("contextmenu", (e) => setTimeout(() => menus.push(e.defaultPrevented)));
  });
  await driver.touchDown(7, px - 20, py);
  await driver.touchDown(8, px + 20, py);
  for (let d = 40; d <= 160; d += 40) {
    await driver.touchMove(7, px - d, py);
    await driver.touchMove(8, px + d, py);
  }
  await driver.touchUp(7);
  await driver.touchUp(8);
  await driver.touchDown(9, cx, cy);
  await new Promise((resolve) => setTimeout(resolve, 1200));
  await driver.touchUp(9);
  f = await facts(driver);
  expect("scroll, zoom and selection", [f.scroll, f.viewport.scale, f.selection], [[0, 0], 1, ""]);
  const menus = await driver.evaluate(() => window.menus);
  if (menus.some((prevented) => !prevented)) fail("a long press opened the context menu");
}

// The page's pixels, read from a screenshot at each picture pixel's centre,
// are the core's outside the labels' boxes: only the game's colours, none
// smoothed. At a fractional scale nearest-neighbour may take a neighbour.
async function pixelsAreTheGames(driver, screens = PixelScreens) {
  for (const [name, screen] of Object.entries(screens)) {
    await driver.open("?seed=2&clock=test", screen);
    await driver.key(true, "Space");
    await step(driver, 1);
    await driver.key(false, "Space");
    await step(driver, 30);
    const f = await facts(driver);
    const core = Buffer.from(await driver.evaluate(() => {
      const bytes = hekiraPage.canvasRgba();
      let text = "";
      for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(text);
    }), "base64");
    const boxes = await driver.evaluate(() => hekiraPage.labels().filter((l) => l.visible && l.caption)
      .map((l) => [l.left - 1, l.top - 1, l.width + 2, l.height + 2]));
    const shot = readPngBuffer(await driver.screenshot());
    const scale = (f.picture.width * f.dpr) / 640;
    const whole = Math.abs(scale - Math.round(scale)) < 1e-6;
    let off = 0;
    let neighbours = 0;
    let first = "";
    const at = (bytes, width, x, y) => {
      const i = (y * width + x) * 4;
      return (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    };
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        if (boxes.some(([l, t, w, h]) => x >= l && x < l + w && y >= t && y < t + h)) continue;
        const sx = Math.floor((f.picture.left + (x + 0.5) * (f.picture.width / 640)) * f.dpr);
        const sy = Math.floor((f.picture.top + (y + 0.5) * (f.picture.height / 480)) * f.dpr);
        const got = at(shot.rgba, shot.width, sx, sy);
        if (got === at(core, 640, x, y)) continue;
        const near = [[x - 1, y], [x + 1, y], [x, y - 1], [x, y + 1]]
          .some(([nx, ny]) => nx >= 0 && ny >= 0 && nx < 640 && ny < 480 && got === at(core, 640, nx, ny));
        if (near && !whole) {
          neighbours++;
          continue;
        }
        if (!off++) first = `(${x}, ${y}): page #${got.toString(16).padStart(6, "0")}, core #${at(core, 640, x, y).toString(16).padStart(6, "0")}`;
      }
    }
    if (off) fail(`${name} (scale ${scale.toFixed(3)}): ${off} pixels are not the core's; first at ${first}`);
    if (neighbours > 640 * 480 * 0.02) fail(`${name} (scale ${scale.toFixed(3)}): ${neighbours} pixels show a neighbour's colour`);
  }
}

module.exports = { Screens, PixelScreens, Phone, pageFacts, fitsEveryScreen, touchPlays, quickTapStarts,
  pixelsAreTheGames };

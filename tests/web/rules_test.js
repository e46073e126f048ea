// rules_test.js SITE: the page's pure rules in node: when the next tick is
// due, which virtual-key code a browser key is, and where the picture and
// the touch controls go on a screen.
"use strict";
const path = require("path");
const site = process.argv[2];
const { TickClock } = require(path.resolve(site, "clock.js"));
const { virtualKey, scriptKeyName } = require(path.resolve(site, "keys.js"));
const { planLayout } = require(path.resolve(site, "layout.js"));

const { check, finish } = require("./steps.js").tally();

// Each case: the clock started at 0 with a 60 ms period, then events in
// order: ["tick", t] a due tick found at t, ["resume", t] back from hidden at
// t. Expected: the deadline after each event.
const clockCases = [
  ["on time keeps the grid", [["tick", 60], ["tick", 120]], [120, 180]],
  ["a little late keeps the grid", [["tick", 75], ["tick", 125]], [120, 180]],
  ["just under half a period late keeps the grid", [["tick", 89.9]], [120]],
  ["half a period late restarts the grid from the tick", [["tick", 90]], [150]],
  ["a long stall runs one tick, then the period: no burst", [["tick", 1000], ["tick", 1060]], [1060, 1120]],
  ["back from hidden: one tick at once, the grid from it", [["tick", 60], ["resume", 5000], ["tick", 5000.5]], [120, 5000, 5060]],
];
for (const [name, events, deadlines] of clockCases) {
  const clock = new TickClock(0, 60);
  const seen = events.map(([what, t]) => {
    if (what === "tick") clock.ticked(t);
    else clock.resumed(t);
    return clock.deadline;
  });
  check(`clock: ${name}`, seen, deadlines);
}
{
  const clock = new TickClock(0, 60);
  check("clock: not due before the deadline", clock.remaining(59), 1);
  check("clock: due at the deadline", clock.remaining(60), 0);
  clock.resumed(500);
  check("clock: due at once after a resume", clock.remaining(500), 0);
}

// [code, key, virtual-key code], as the desktop maps the same keys.
const keyCases = [
  ["ArrowUp", "ArrowUp", 38], ["Space", " ", 32], ["Escape", "Escape", 27],
  ["ArrowLeft", "ArrowLeft", 37], ["ShiftLeft", "Shift", 16], ["ControlRight", "Control", 17],
  ["Enter", "Enter", 13], ["KeyA", "a", 65], ["KeyA", "A", 65],
  ["KeyQ", "a", 65], // the layout's letter, as on Windows (AZERTY)
  ["Digit1", "1", 49], ["Digit1", "!", 49], ["F1", "F1", 112], ["F12", "F12", 123],
  ["Numpad8", "8", 104], ["Numpad8", "ArrowUp", 38], ["NumpadDecimal", "Delete", 46],
  ["Numpad5", "Clear", 12], ["NumpadAdd", "+", 107], ["Semicolon", ";", 186],
  ["Quote", "'", 222], ["IntlRo", "ro", 0], ["", "Unidentified", 0],
];
for (const [code, key, vk] of keyCases) check(`key ${code} "${key}"`, virtualKey(code, key), vk);
check("script names", [38, 32, 27, 37].map(scriptKeyName), ["up", "space", "esc", "37"]);

// Screens: [name, CSS width, height, device pixel ratio, the help line's
// height]. Each is laid out without and with the touch controls.
const screens = [
  ["phone portrait", 390, 844, 3, 60], ["phone landscape", 844, 390, 3, 20],
  ["small phone portrait", 320, 568, 2, 80], ["tablet portrait", 768, 1024, 2, 20],
  ["tablet landscape", 1024, 768, 2, 20], ["laptop at 150 %", 911, 432, 1.5, 20],
  ["4K window", 3840, 2160, 1, 20], ["a low window", 1200, 300, 1, 20], ["zoomed to 110 %", 1163.6, 602.7, 1.1, 20],
];
// The distance and score labels' boxes, which no control may cover.
const labelBoxes = [[8, 8, 161, 33], [544, 8, 89, 33]];
const overlap = (a, b) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
const inside = (box, width, height) => box.left >= 0 && box.top >= 0 && box.left + box.width <= width + 1e-9 && box.top + box.height <= height + 1e-9;
for (const [name, width, height, dpr, help] of screens) {
  for (const touch of [false, true]) {
    const what = `layout: ${name}${touch ? " with touch controls" : ""}`;
    const { picture, helpTop, controls } = planLayout({ width, height, dpr, help, touch });
    const device = [picture.left, picture.top, picture.width, picture.height].map((v) => v * dpr);
    const whole = device.every((v) => Math.abs(v - Math.round(v)) < 1e-6);
    check(`${what}: the picture on whole device pixels`, whole, true);
    check(`${what}: the picture 4:3`, Math.round(device[2]) * 3, Math.round(device[3]) * 4);
    check(`${what}: the picture inside the viewport`, inside(picture, width, height), true);
    check(`${what}: the help line under the picture, inside the viewport`,
      helpTop >= picture.top + picture.height - 1e-9 && helpTop + help <= height + 1e-9, true);
    // As large as fits: the picture reaches across, or down to the help
    // line (and the controls under it in portrait), within a few pixels.
    const room = touch && height > width ? height - help - Math.max(64, Math.min(160, width * 0.25)) : height - help;
    if (!(picture.width >= width - 20 || picture.height >= room - 20)) {
      check(`${what}: the picture as large as fits`, [picture.width, picture.height], `across ${width} or down ${room}`);
    }
    if (!touch) continue;
    const boxes = Object.values(controls);
    check(`${what}: the controls inside the viewport`, boxes.every((b) => inside(b, width, height)), true);
    check(`${what}: the controls apart`, boxes.some((a) => boxes.some((b) => a !== b && overlap(a, b))), false);
    const onPicture = labelBoxes.map(([l, t, w, h]) => ({
      left: picture.left + (l * picture.width) / 640, top: picture.top + (t * picture.height) / 480,
      width: (w * picture.width) / 640, height: (h * picture.height) / 480,
    }));
    check(`${what}: the distance and score uncovered`, boxes.some((b) => onPicture.some((l) => overlap(b, l))), false);
    check(`${what}: the controls a finger wide`, boxes.every((b) => b.width >= 40 && b.height >= 40), true);
  }
}

finish("ok: the tick clock, the key map and the layouts");

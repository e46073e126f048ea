// rules_test.js SITE: the page's pure rules in node: when the next tick is
// due, and which virtual-key code a browser key is.
"use strict";
const path = require("path");
const site = process.argv[2];
const { TickClock } = require(path.resolve(site, "clock.js"));
const { virtualKey, scriptKeyName } = require(path.resolve(site, "keys.js"));

let failures = 0;
function check(what, actual, expected) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    console.log(`FAIL ${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
    failures++;
  }
}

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

console.log(failures ? `${failures} failed` : "ok: the tick clock and the key map");
process.exit(failures ? 1 : 0);

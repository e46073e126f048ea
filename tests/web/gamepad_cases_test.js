// gamepad_cases_test.js SITE: the page's controllers map and merge as the
// desktop's do: every case of tests/gamepads/cases.txt, which the host
// pieces' unit test reads too, through the page's WebAssembly module.
"use strict";
const fs = require("fs");
const path = require("path");

const [site] = process.argv.slice(2);
if (!site) {
  console.error("usage: gamepad_cases_test.js SITE");
  process.exit(2);
}
const HekiraModule = require(path.resolve(site, "hekiraplane.js"));
const { wrapCore } = require(path.resolve(site, "core.js"));
const Buttons = ["a", "b", "x", "y", "lb", "rb", "lt", "rt", "back", "start", "ls", "rs", "up", "down", "left", "right", "guide"];

const written = (events) => events.map(({ code, down }) => `${down ? "+" : "-"}${code}`).join(" ");

HekiraModule({ wasmBinary: fs.readFileSync(path.join(site, "hekiraplane.wasm")) }).then((module) => {
  const core = wrapCore(module);
  const table = fs.readFileSync(path.join(__dirname, "..", "gamepads", "cases.txt"), "utf8").split("\n");
  let failed = 0;
  let name = "";
  let cases = 0;
  // The scene is the game's own: a fresh start is the title, Space and a tick the stage.
  const fresh = () => {
    core.start(1);
    for (let pad = 0; pad < 16; ++pad) core.padGone(pad);
    core.padForget();
  };
  table.forEach((text, index) => {
    if (!text || text.startsWith("#")) return;
    const [step, expected = ""] = text.split("=>").map((part) => part.trim());
    const [what, ...words] = step.split(/\s+/);
    let got = null;
    if (what === "case") {
      name = step.slice(5);
      fresh();
      cases++;
    } else if (what === "scene") {
      if (words[0] === "stage") {
        core.keyDown(32, 0);
        core.tick();
        core.keyUp(32, 0);
        if (core.scene() !== 1) throw new Error("Space and a tick did not start a game");
      }
    } else if (what === "pad") {
      let buttons = 0;
      let stick = 0;
      let watching = false;
      for (const word of words.slice(1)) {
        if (word === "watch") watching = true;
        else if (word.startsWith("stick=")) stick = Number(word.slice(6));
        else if (Buttons.includes(word)) buttons |= 1 << Buttons.indexOf(word);
        else throw new Error(`line ${index + 1}: no button ${word}`);
      }
      got = written(core.padRead(Number(words[0]), buttons, stick, watching));
    } else if (what === "key") {
      got = core.padKeyboard(Number(words[0].slice(1)), words[0][0] === "+") ? "pass" : "kept";
    } else if (what === "gone") {
      got = written(core.padGone(Number(words[0])));
    } else if (what === "allgone") {
      got = written(core.padAllGone());
    } else if (what === "forget") {
      core.padForget();
    } else {
      throw new Error(`line ${index + 1}: no step ${what}`);
    }
    if (got !== null && got !== expected) {
      failed++;
      console.log(`FAIL line ${index + 1} (${name}): ${step}: expected "${expected}", got "${got}"`);
    }
  });
  if (!cases) throw new Error("the table holds no case");
  console.log(failed ? `${failed} step(s) failed` : `ok: ${cases} cases`);
  process.exit(failed ? 1 : 0);
}).catch((error) => {
  console.error(error);
  process.exit(1);
});

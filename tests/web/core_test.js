// core_test.js SITE REPLAY SCENARIOS: the page's WebAssembly core in node
// against the native replay tool. For every scenario script and a few long
// random ones, each tick's scene, labels, repaints, end and canvas hash must
// equal those of `REPLAY --trace` for the same seed and keys.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");

const [site, replay, scenarios] = process.argv.slice(2);
if (!scenarios) {
  console.error("usage: core_test.js SITE REPLAY SCENARIOS");
  process.exit(2);
}
if (!fs.existsSync(path.join(site, "hekiraplane.wasm"))) {
  console.error(`core_test: no ${site}/hekiraplane.wasm; build the page first: make web`);
  process.exit(1);
}
const HekiraModule = require(path.resolve(site, "hekiraplane.js"));
const { wrapCore } = require(path.resolve(site, "core.js"));
const wasmBinary = fs.readFileSync(path.join(site, "hekiraplane.wasm"));
const KeyCodes = { up: 38, space: 32, esc: 27 };

// A key script as the replay tool reads it: its seed and tick count from the
// first line, then "T down KEY", "T up KEY" or "T close".
function parseScript(text) {
  const first = /^# replay:(.*)$/m.exec(text.split("\n")[0]);
  const args = first ? first[1].trim().split(/\s+/) : [];
  const arg = (name) => Number(args[args.indexOf(name) + 1]);
  const events = [];
  for (const line of text.split("\n")) {
    const words = line.replace(/#.*/, "").trim().split(/\s+/);
    if (words[0] === "") continue;
    const key = words[2] in KeyCodes ? KeyCodes[words[2]] : Number(words[2]);
    events.push({ tick: Number(words[0]), what: words[1], key });
  }
  return { seed: arg("--seed"), ticks: arg("--ticks"), events };
}

// The fields of one trace line that the core's C entry can tell.
function fields(line) {
  return {
    tick: line.tick, scene: line.scene, score: line.score, position: line.position,
    shown: line.shown.join(","), repaints: line.repaints, ended: line.ended, canvas: line.canvas,
  };
}

async function webTrace({ seed, ticks, events }) {
  const core = wrapCore(await HekiraModule({ wasmBinary }));
  core.start(seed);
  let repaints = 0;
  const line = (tick, closed = false) => {
    const labels = core.labels();
    const caption = (name) => labels.find((l) => l.name === name).caption;
    const total = core.repaints();
    const out = {
      tick, scene: core.scene(), score: caption("lblScore"), position: caption("lblPosition"),
      shown: labels.filter((l) => l.visible).map((l) => l.name).join(","),
      repaints: closed ? 0 : total - repaints, ended: closed || core.ended(), canvas: core.canvasHash(),
    };
    repaints = total;
    return out;
  };
  const lines = [line(0)];
  let next = 0;
  for (let tick = 1; tick <= ticks && !core.ended(); ++tick) {
    let closed = false;
    for (; next < events.length && events[next].tick === tick && !closed; ++next) {
      const e = events[next];
      if (e.what === "close") closed = true;
      else if (e.what === "down") core.keyDown(e.key, 0);
      else core.keyUp(e.key, 0);
    }
    if (closed) {
      lines.push(line(tick, true));
      break;
    }
    core.tick();
    lines.push(line(tick));
  }
  return lines;
}

function nativeTrace(scriptFile) {
  const script = parseScript(fs.readFileSync(scriptFile, "utf8"));
  const out = execFileSync(replay, ["--seed", String(script.seed), "--ticks", String(script.ticks),
    "--keys", scriptFile, "--trace", "-"], { encoding: "utf8", maxBuffer: 1 << 30 });
  return out.trim().split("\n").map((l) => fields(JSON.parse(l)));
}

// A long run of random play from a seeded generator: Up and Space pressed
// and let go, now and then another key, rarely Esc.
function randomScript(seed, ticks) {
  let state = seed;
  const random = () => ((state = (Math.imul(state, 1103515245) + 12345) >>> 0) / 4294967296);
  const lines = [`# replay: --seed ${seed} --ticks ${ticks}`];
  const held = new Set();
  for (let tick = 1; tick <= ticks; ++tick) {
    if (random() < 0.3) {
      const r = random();
      const key = r < 0.45 ? "up" : r < 0.9 ? "space" : r < 0.995 ? "37" : "esc";
      const down = !held.has(key) || random() < 0.2; // now and then an auto-repeat
      lines.push(`${tick} ${down ? "down" : "up"} ${key}`);
      if (down) held.add(key);
      else held.delete(key);
    }
  }
  return lines.join("\n") + "\n";
}

function compare(name, expected, actual) {
  const count = Math.max(expected.length, actual.length);
  for (let i = 0; i < count; ++i) {
    const want = JSON.stringify(expected[i]);
    const got = JSON.stringify(actual[i]);
    if (want !== got) {
      console.log(`FAIL ${name}: the WebAssembly core differs from the replay tool first at line ${i + 1}`);
      console.log(`  replay tool: ${want}`);
      console.log(`  WebAssembly: ${got}`);
      console.log("  rebuild both (make build web) and compare again; a difference is a fault in one of them");
      return false;
    }
  }
  console.log(`ok ${name}: ${count} trace lines equal`);
  return true;
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "hekira-web-core-"));
  const scripts = fs.readdirSync(scenarios).filter((f) => f.endsWith(".keys")).sort()
    .map((f) => path.join(scenarios, f));
  for (const [seed, ticks] of [[1, 4000], [77, 4000], [4294967295, 4000]]) {
    const file = path.join(work, `random-${seed}.keys`);
    fs.writeFileSync(file, randomScript(seed, ticks));
    scripts.push(file);
  }
  let ok = true;
  for (const file of scripts) {
    const script = parseScript(fs.readFileSync(file, "utf8"));
    ok = compare(path.basename(file), nativeTrace(file), await webTrace(script)) && ok;
  }
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(ok ? 0 : 1);
})().catch((error) => {
  console.error(`core_test: ${error.stack || error}`);
  process.exit(1);
});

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

// The record read by the module's own reader, watched with its feed, with a
// snapshot every 97 ticks; then each snapshot restored (in reverse, from the
// end of the run) and played on for 50 ticks. Every line must be the replay
// tool's.
async function watchTrace(file, ticks, expected) {
  const core = wrapCore(await HekiraModule({ wasmBinary }));
  const read = core.readRecord(new Uint8Array(fs.readFileSync(file)));
  if (!read.ok) throw new Error(`${file}: ${read.error}`);
  const record = core.record();
  core.start(record.seed);
  let repaints = core.repaints();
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
  const play = (from, to, lines) => {
    for (let tick = from + 1; tick <= to && !core.ended(); ++tick) {
      if (core.feed(tick)) {
        lines.push(line(tick, true));
        return;
      }
      core.tick();
      lines.push(line(tick));
    }
  };
  const lines = [line(0)];
  const snapshots = [];
  for (let from = 0; from < ticks && !core.ended() && lines[lines.length - 1].ended !== true; from += 97) {
    snapshots.push([from, core.saveState()]);
    play(from, Math.min(from + 97, ticks), lines);
  }
  for (const [from, state] of snapshots.reverse()) {
    if (!core.restoreState(state)) throw new Error(`${file}: the snapshot of tick ${from} was refused`);
    repaints = core.repaints();
    const after = [];
    play(from, Math.min(from + 50, ticks), after);
    for (const l of after) {
      if (JSON.stringify(l) !== JSON.stringify(expected[l.tick])) {
        return [`restored at tick ${from}, tick ${l.tick}`, expected[l.tick], l];
      }
    }
  }
  return compare(`${path.basename(file)} watched`, expected, lines) ? null : ["straight", null, null];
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

// The module's link of a record is the replay tool's, and reads back as
// the same events, seed and end.
async function sameLink(file) {
  const core = wrapCore(await HekiraModule({ wasmBinary }));
  const native = execFileSync(replay, ["--link", file], { encoding: "utf8" }).trim();
  core.readRecord(new Uint8Array(fs.readFileSync(file)));
  const before = JSON.stringify(core.record());
  const link = core.recordLink();
  const read = core.readRecord(link);
  const after = JSON.stringify(core.record());
  if (link !== native || !read.ok || before !== after) {
    console.log(`FAIL ${path.basename(file)}: the link round trip`);
    console.log(`  replay tool --link: ${native}\n  module:             ${link}`);
    console.log(`  record before: ${before.slice(0, 300)}\n  after:         ${after.slice(0, 300)}`);
    return false;
  }
  console.log(`ok ${path.basename(file)}: its link (${link.length} characters) reads back the same`);
  return true;
}

// Broken records and links, each with its message (and its line for a file).
async function brokenRecords() {
  const core = wrapCore(await HekiraModule({ wasmBinary }));
  const cases = [
    ["# replay: --seed 3\n1 down up\n2 jump space\n", "line 3: expected", 3],
    ["1 down up\n0 up up\n", "line 2: tick '0'", 2],
    ["# replay: --seed 4294967296\n", "line 1: --seed '4294967296': too large", 1],
    ["1 down up\u0000\n", "line 1: a NUL byte", 1],
    ["http://127.0.0.1:8080/#run=AQ*", "the run link: malformed: '*' at character 3", 0],
    ["http://127.0.0.1:8080/#run=garbage", "the run link: what follows '#run=' is not a run of this game", 0],
    ["http://127.0.0.1:8080/#run=BAsCAAMS1BIVzaQJU", "the run link: this link is incomplete or damaged", 0],
    ["http://127.0.0.1:8080/#run=BAsCAAMS1BIVzaQJUx", "the run link: this link is incomplete or damaged", 0],
    ["http://127.0.0.1:8080/#run=AQWBlOvcAw", "the run link: the run is longer than the 10000000 ticks", 0],
    ["999999999999 end\n", "line 1: the run is longer than the 10000000 ticks this game plays back", 1],
    ["http://127.0.0.1:8080/#run=AYCAgIAQAA", "the run link: its seed 4294967296 is out of range", 0],
    ["http://127.0.0.1:8080/#run=AQcAGSaAgICAgAEAAA", "the run link: it holds more events than the 16 MB", 0],
    ["http://127.0.0.1:8080/#run=AQcAGg", "the run link: malformed: an event of unknown kind 10", 0],
    ["http://127.0.0.1:8080/#run=AQcAkQ", "the run link: malformed: it ends in the middle", 0],
    ["http://127.0.0.1:8080/#rum=AQcA", "line 1: tick 'http://127.0.0.1:8080/'", 1],
  ];
  let ok = true;
  for (const [input, message, line] of cases) {
    const read = core.readRecord(input);
    if (read.ok || !read.error.includes(message) || read.line !== line) {
      console.log(`FAIL broken record ${JSON.stringify(input)}: wanted "${message}" on line ${line}, got ` +
        JSON.stringify(read));
      ok = false;
    }
  }
  if (ok) console.log(`ok broken records: ${cases.length} messages`);
  return ok;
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
    const expected = nativeTrace(file);
    ok = compare(path.basename(file), expected, await webTrace(script)) && ok;
    const fault = await watchTrace(file, script.ticks, expected);
    if (fault && fault[1]) {
      console.log(`FAIL ${path.basename(file)}: watched through snapshots, ${fault[0]} differs`);
      console.log(`  replay tool: ${JSON.stringify(fault[1])}`);
      console.log(`  WebAssembly: ${JSON.stringify(fault[2])}`);
    }
    ok = !fault && ok;
    ok = (await sameLink(file)) && ok;
  }
  ok = (await brokenRecords()) && ok;
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(ok ? 0 : 1);
})().catch((error) => {
  console.error(`core_test: ${error.stack || error}`);
  process.exit(1);
});

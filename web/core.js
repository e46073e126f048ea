// The game core in its WebAssembly module, in JavaScript terms. The page and
// the tests in node both reach it through this.
"use strict";

const CanvasWidth = 640;
const CanvasHeight = 480;

function wrapCore(m) {
  const label = m._malloc(48); // one HekiraLabel: twelve 32-bit fields
  // `bytes` copied into the module's memory, for the length of `use(at)`.
  const withBytes = (bytes, use) => {
    const at = m._malloc(Math.max(1, bytes.length));
    if (!at) throw new Error(`the page has not the memory for ${bytes.length} bytes`);
    try {
      m.HEAPU8.set(bytes, at);
      return use(at);
    } finally {
      m._free(at);
    }
  };
  const core = {
    start: (seed) => m._HekiraStart(seed >>> 0),
    keyDown: (code, shift) => m._HekiraKeyDown(code, shift),
    keyUp: (code, shift) => m._HekiraKeyUp(code, shift),
    tick: () => m._HekiraTick(),
    tickInterval: () => m._HekiraTickInterval(),
    changes: () => m._HekiraChanges() >>> 0,
    repaints: () => m._HekiraRepaints() >>> 0,
    caption: () => m.UTF8ToString(m._HekiraCaption()),
    ended: () => m._HekiraEnded() !== 0,
    scene: () => m._HekiraScene(),
    canvasHash: () => m.UTF8ToString(m._HekiraCanvasHash()),
    // Opaque RGBA bytes of the canvas, a view into the module's memory.
    canvasRgba: () =>
      new Uint8ClampedArray(m.HEAPU8.buffer, m._HekiraCanvasRgba(), CanvasWidth * CanvasHeight * 4),
    // The module's own memory, which the browser's measure of a page's
    // memory leaves out.
    memoryBytes: () => m.HEAPU8.length,
    // A snapshot of the whole game, as bytes of its own that stay valid.
    save() {
      return withBytes(new Uint8Array(m._HekiraStateSize()), (at) => {
        m._HekiraSaveState(at);
        return m.HEAPU8.slice(at, at + m._HekiraStateSize());
      });
    },
    restore(bytes) {
      if (!withBytes(bytes, (at) => m._HekiraRestoreState(at, bytes.length))) {
        throw new Error("not a snapshot of this game");
      }
    },
    // Reads a record (a key script or a run link, as text or as a file's
    // bytes) with the module's reader, the replay tool's, and holds it for
    // feed() and recordLink(). Throws the reader's reason, keeping the record
    // it had, when it cannot.
    readRecord(record) {
      const bytes = typeof record === "string" ? new TextEncoder().encode(record) : record;
      if (!withBytes(bytes, (at) => m._HekiraRecordRead(at, bytes.length))) throw new Error(m.UTF8ToString(m._HekiraRecordError()));
      return { seed: m._HekiraRecordHasSeed() ? m._HekiraRecordSeed() >>> 0 : null, end: m._HekiraRecordEnd() };
    },
    // Hands the game the held record's events of `tick`; true when one of
    // them closes the window, before that tick runs.
    feed: (tick) => m._HekiraRecordFeed(tick) !== 0,
    // The held record as a link to the page at `site`.
    recordLink(site) {
      const link = withBytes(new TextEncoder().encode(site + "\0"), (at) => m._HekiraRecordLink(at));
      if (!link) throw new Error(m.UTF8ToString(m._HekiraRecordError()));
      return m.UTF8ToString(link);
    },
    labels() {
      const out = [];
      for (let i = 0; m._HekiraGetLabel(i, label); ++i) {
        const f = m.HEAP32.subarray(label >> 2, (label >> 2) + 12);
        out.push({
          name: m.UTF8ToString(f[0]),
          left: f[1], top: f[2], width: f[3], height: f[4],
          points: f[5], bold: f[6] !== 0, italic: f[7] !== 0,
          color: f[8] >>> 0, alignRight: f[9] !== 0,
          caption: m.UTF8ToString(f[10]), visible: f[11] !== 0,
        });
      }
      return out;
    },
  };
  return core;
}

if (typeof module === "object") module.exports = { wrapCore, CanvasWidth, CanvasHeight };

// The game core in its WebAssembly module, in JavaScript terms. The page and
// the tests in node both reach it through this.
"use strict";

const CanvasWidth = 640;
const CanvasHeight = 480;

function wrapCore(m) {
  const label = m._malloc(48); // one HekiraLabel: twelve 32-bit fields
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
      const size = m._HekiraStateSize();
      const at = m._malloc(size);
      m._HekiraSaveState(at);
      const bytes = m.HEAPU8.slice(at, at + size);
      m._free(at);
      return bytes;
    },
    restore(bytes) {
      const at = m._malloc(bytes.length);
      m.HEAPU8.set(bytes, at);
      const restored = m._HekiraRestoreState(at, bytes.length);
      m._free(at);
      if (!restored) throw new Error("not a snapshot of this game");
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

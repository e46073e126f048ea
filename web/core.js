// The game core in its WebAssembly module, in JavaScript terms. The page and
// the tests in node both reach it through this.
"use strict";

const CanvasWidth = 640;
const CanvasHeight = 480;

// What a viewer's key did, in the playback's own order.
const WatchControl = ["none", "quit", "speed", "paused", "stepped", "seeking"];

function wrapCore(m) {
  const label = m._malloc(48); // one HekiraLabel: twelve 32-bit fields
  let picture = null;
  const padEvents = (count) => {
    const at = m._HekiraPadEvents() >> 2;
    const out = [];
    for (let i = 0; i < count; ++i) out.push({ code: m.HEAP32[at + 2 * i], down: m.HEAP32[at + 2 * i + 1] !== 0 });
    return out;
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
    // The canvas's damage taken: its rectangles, four numbers each (left,
    // top, width, height), converted into the picture that picture() shows.
    takeDamage() {
      const count = m._HekiraTakeDamage();
      const at = m._HekiraTakenRects() >> 2;
      return m.HEAP32.subarray(at, at + 4 * count);
    },
    // The canvas as last taken, as an ImageData over the module's memory
    // (made again only when the memory has grown).
    picture() {
      if (!picture || picture.data.buffer !== m.HEAPU8.buffer) {
        picture = new ImageData(
          new Uint8ClampedArray(m.HEAPU8.buffer, m._HekiraRgba(), CanvasWidth * CanvasHeight * 4),
          CanvasWidth, CanvasHeight);
      }
      return picture;
    },
    // The module's own memory, which the browser's measure of a page's
    // memory leaves out.
    memoryBytes: () => m.HEAPU8.length,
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

    // Snapshots of the whole game, as bytes kept on the JavaScript side.
    saveState() {
      const size = m._HekiraStateSize();
      const at = m._malloc(size);
      m._HekiraSaveState(at);
      const bytes = m.HEAPU8.slice(at, at + size);
      m._free(at);
      return bytes;
    },
    // False, the game unchanged, for bytes that are not a snapshot of this build.
    restoreState(bytes) {
      const at = m._malloc(bytes.length);
      m.HEAPU8.set(bytes, at);
      const restored = m._HekiraRestoreState(at, bytes.length) !== 0;
      m._free(at);
      return restored;
    },

    // The record to watch, read by the replay tool's own reader: a record
    // file's bytes (a Uint8Array) or a link (a string). { ok: true }, or
    // { ok: false, error, line } with line 0 where no line is at fault.
    readRecord(input) {
      const bytes = typeof input === "string" ? new TextEncoder().encode(input) : input;
      const at = m._malloc(bytes.length);
      m.HEAPU8.set(bytes, at);
      const ok = m._HekiraRecordRead(at, bytes.length) !== 0;
      m._free(at);
      if (ok) return { ok };
      return { ok, error: m.UTF8ToString(m._HekiraRecordError()), line: m._HekiraRecordErrorLine() };
    },
    // The same for a File, read straight into the module's memory a piece
    // at a time: the page never holds the whole of it itself.
    async readRecordFile(file, piece = 1 << 20) {
      const at = m._malloc(Math.max(1, file.size));
      try {
        for (let from = 0; from < file.size; from += piece) {
          const bytes = new Uint8Array(await file.slice(from, from + piece).arrayBuffer());
          m.HEAPU8.set(bytes, at + from);
        }
        const ok = m._HekiraRecordRead(at, file.size) !== 0;
        if (ok) return { ok };
        return { ok, error: m.UTF8ToString(m._HekiraRecordError()), line: m._HekiraRecordErrorLine() };
      } finally {
        m._free(at);
      }
    },
    // The seed of the record read; null when it names none.
    recordSeed: () => (m._HekiraRecordHasSeed() ? m._HekiraRecordSeed() >>> 0 : null),
    // The record read: its seed (null when it names none), the ticks it
    // played, and its events.
    record() {
      const kinds = ["down", "up", "close"];
      const events = [];
      for (let i = 0, n = m._HekiraRecordEventCount(); i < n; ++i) {
        events.push({
          tick: m._HekiraRecordEventTick(i),
          kind: kinds[m._HekiraRecordEventKind(i)],
          key: m._HekiraRecordEventKey(i),
        });
      }
      return {
        seed: m._HekiraRecordHasSeed() ? m._HekiraRecordSeed() >>> 0 : null,
        end: m._HekiraRecordEnd(),
        events,
      };
    },
    // Hands the game the record's events of `tick` (call it before that
    // tick); true when one of them closes the window: that tick never runs.
    feed: (tick) => m._HekiraRecordFeed(tick) !== 0,
    // The record's link on `site` (default http://127.0.0.1:8080/); throws
    // an Error saying why it cannot be made.
    recordLink(site = "") {
      const size = m.lengthBytesUTF8(site) + 1;
      const at = m._malloc(size);
      m.stringToUTF8(site, at, size);
      const link = m._HekiraRecordLink(at);
      m._free(at);
      if (!link) throw new Error(m.UTF8ToString(m._HekiraRecordError()));
      return m.UTF8ToString(link);
    },

    // Watching the record read, by the playback every host runs: false when
    // it names no seed.
    watchOpen: () => m._HekiraWatchOpen() !== 0,
    watchClose: () => m._HekiraWatchClose(),
    // A viewer's key-down (a virtual-key code): what it did, one of
    // WatchControl's names.
    watchPress: (code, repeat) => WatchControl[m._HekiraWatchPress(code, repeat ? 1 : 0)],
    watchNext: () => m._HekiraWatchNext(),
    watchSeek: (tick) => m._HekiraWatchSeek(tick),
    // Runs the seek on for about `ms`; true once it is done.
    watchContinue: (ms) => m._HekiraWatchContinue(ms) !== 0,
    watchSetSpeed: (speed) => m._HekiraWatchSetSpeed(speed >= 1 ? speed : 1, speed >= 1 ? 1 : Math.round(1 / speed)) !== 0,
    watchState() {
      const flags = m._HekiraWatchFlags();
      const n = m._HekiraWatchSpeedNumerator(), d = m._HekiraWatchSpeedDenominator();
      return {
        tick: m._HekiraWatchTicks(), length: m._HekiraWatchLength(), target: m._HekiraWatchSeekTarget(),
        paused: (flags & 1) !== 0, playing: (flags & 2) !== 0, over: (flags & 4) !== 0, seeking: (flags & 8) !== 0,
        speed: n / d, period: m._HekiraWatchPeriod(),
      };
    },
    watchStatus: () => m.UTF8ToString(m._HekiraWatchStatus()),
    // The snapshots the playback keeps: their count and bytes.
    watchKept: () => ({ count: m._HekiraWatchKeptCount(), bytes: m._HekiraWatchKeptBytes() }),
    watchLink: (site = "") => withString(site, (at) => m._HekiraWatchLink(at)),
    watchText: () => m.UTF8ToString(m._HekiraWatchText()),

    // The page's own game as the desktop records one: begun on a seed, each
    // key event before its tick; its text and its link after `ticks` ticks.
    gameBegin: (seed) => m._HekiraGameBegin(seed >>> 0),
    gameKey: (tick, down, code) => m._HekiraGameKey(tick, down ? 1 : 0, code),
    gameText: (ticks) => m.UTF8ToString(m._HekiraGameText(ticks)),
    gameLink: (site, ticks) => withString(site, (at) => m._HekiraGameLink(at, ticks)),
    // Today's course on a UTC date (host/Today.h): null for a date that is
    // not a real one.
    todaySeed: (year, month, day) =>
      (m._HekiraValidDate(year, month, day) ? m._HekiraTodaySeed(year, month, day) >>> 0 : null),

    // Controllers, merged with the keyboard as on the desktop (gamepad.js).
    // A pad's state read, a pad gone, every pad gone: the game's key events,
    // [{ code, down }...] in order.
    padRead: (pad, buttons, stickY, watching) =>
      padEvents(m._HekiraPadRead(pad, buttons >>> 0, stickY, watching ? 1 : 0)),
    padGone: (pad) => padEvents(m._HekiraPadGone(pad)),
    padAllGone: () => padEvents(m._HekiraPadAllGone()),
    // A key of the keyboard or the touch controls: whether the game gets it
    // (not an up while a pad holds the key).
    padKeyboard: (code, down) => m._HekiraPadKeyboard(code, down ? 1 : 0) !== 0,
    padForget: () => m._HekiraPadForget(),
  };
  // A made link, or an Error saying why it cannot be made.
  function withString(text, make) {
    const size = m.lengthBytesUTF8(text) + 1;
    const at = m._malloc(size);
    m.stringToUTF8(text, at, size);
    const made = make(at);
    m._free(at);
    if (!made) throw new Error(m.UTF8ToString(m._HekiraRecordProblem()));
    return m.UTF8ToString(made);
  }
  return core;
}

if (typeof module === "object") module.exports = { wrapCore, CanvasWidth, CanvasHeight };

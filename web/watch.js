// Watch mode: a record, from a link or a file, played back on its own seed
// with the game's 60 ms tick and a player's controls. The playback itself
// (its snapshots and their bound, the viewer's keys, seeks) is the module's,
// the very one the desktop runs; the page adds its timer, its controls and
// its pictures. A seek to a tick not yet reached runs in slices between the
// page's tasks, showing how far it has got; another seek or Esc cuts it short.
"use strict";

// More ticks than a quarter of a second holds are not made up after a stall:
// one runs, and the playback goes on from there, as the game's own tick does.
const WatchCatchUpMs = 250;
// The reader's limit for a record (the replay tool's): a larger file is
// refused by its size, before it is read into the page at all.
const WatchRecordLimit = 16 << 20;
// The ticks a seek runs at one go before the page looks at its events again.
const WatchSliceMs = 10;
// The viewer's keys the playback knows, as virtual-key codes.
const WatchKeys = {
  Space: 32, ArrowLeft: 37, ArrowRight: 39, Home: 36, End: 35, Escape: 27,
  Equal: 187, NumpadAdd: 107, Minus: 189, NumpadSubtract: 109,
};

// The host hands over its core, its present(), what to do on entering (stop
// the game) and on leaving (start a game on a seed, or null for a new one).
// `now` is the clock the playback runs on.
function createWatch({ core, present, onEnter, onLeave, now, testClock }) {
  const $ = (id) => document.getElementById(id);
  const section = $("watch");
  const help = $("help");
  const playButton = $("watch-play");
  const speedSelect = $("watch-speed");
  const scrubber = $("watch-scrubber");
  const tickText = $("watch-tick");
  const endBox = $("watch-end");
  const result = $("watch-result");
  const notice = $("notice");

  let active = false;
  let seed = null;
  let state = null; // the playback's, as last read
  let timer = 0;
  let deadline = 0;
  let shown = null;
  let frame = 0;
  let slicer = 0;
  let reached = 0; // the furthest tick played: snapshots exist up to it
  let settledWaiters = [];
  // How long the last slices of seeks took, for the benchmarks.
  const slices = [];
  const SlicesKept = 4096;
  let longestSlice = 0;
  const listeners = [];

  const read = () => {
    state = core.watchState();
    if (state.tick > reached) reached = state.tick;
    return state;
  };

  // The frame and the counter: at once for a seek, else at the next frame
  // of the display, where 8x runs two or three ticks a frame.
  function show(force) {
    if (force) {
      draw(true);
    } else if (!frame) {
      frame = requestAnimationFrame(() => draw(false));
    }
  }

  function draw(force) {
    cancelAnimationFrame(frame);
    frame = 0;
    if (!active) return;
    const changed = { changes: core.changes(), repaints: core.repaints() };
    if (force || !shown || changed.changes !== shown.changes || changed.repaints !== shown.repaints) {
      shown = changed;
      present();
    }
    const s = read();
    scrubber.max = String(s.length);
    if (!s.seeking) scrubber.value = String(s.tick);
    tickText.textContent = s.seeking ? `to ${s.target}: ${s.tick}` : `tick ${s.tick} of ${s.length}`;
    playButton.textContent = s.paused || s.over ? "Play" : "Pause";
    speedSelect.value = String(s.speed);
    endBox.hidden = !s.over;
    if (s.over) {
      const caption = (name) => core.labels().find((l) => l.name === name).caption;
      result.textContent = `The run has ended after ${s.tick} ticks: ` +
        `distance ${caption("lblPosition")}, score ${caption("lblScore")}.`;
    }
    for (const listener of listeners) listener(s);
  }

  // The timer runs while the playback plays; a change of speed, a pause or
  // a seek starts its grid anew.
  function sync() {
    const s = read();
    clearTimeout(timer);
    timer = 0;
    if (s.seeking) {
      if (!slicer) slicer = setTimeout(slice, 0);
    } else if (s.playing) {
      deadline = now() + s.period;
      if (!testClock) schedule();
    }
    if (!s.seeking) {
      const waiters = settledWaiters;
      settledWaiters = [];
      waiters.forEach((resolve) => resolve());
    }
  }

  // One slice of a seek, then the page's events again.
  function slice() {
    slicer = 0;
    if (!active) return;
    const start = performance.now();
    core.watchContinue(WatchSliceMs);
    const took = performance.now() - start;
    slices.push(took);
    longestSlice = Math.max(longestSlice, took);
    if (slices.length > SlicesKept) slices.splice(0, slices.length - SlicesKept);
    show(true);
    sync();
  }

  function seek(target) {
    core.watchSeek(Math.round(target));
    slice();
  }

  function schedule() {
    timer = setTimeout(onTimer, Math.max(0, deadline - now()));
  }

  // Every tick due by `time` on the playback's grid, then one frame.
  function advance(time) {
    if (!active || !state.playing || time < deadline) return;
    const period = state.period;
    let due = Math.floor((time - deadline) / period) + 1;
    if (due * period > WatchCatchUpMs) {
      due = 1;
      deadline = time + period;
    } else {
      deadline += due * period;
    }
    for (let i = 0; i < due && read().playing; ++i) core.watchNext();
    show(false);
  }

  function onTimer() {
    timer = 0;
    advance(now());
    if (state.playing) schedule();
  }

  // A key of the viewer's or a control's, as the playback takes it.
  function press(code, repeat = false) {
    const did = core.watchPress(code, repeat);
    if (did === "none" || did === "quit") return did;
    show(true);
    sync();
    return did;
  }

  function setSpeed(value) {
    core.watchSetSpeed(value);
    show(true);
    sync();
  }

  // Opens a record (a key script or a run link, as text or as a file's
  // bytes) read from `source` ("The link", a file's name). Returns false,
  // with the reason on the page, when it cannot be watched; what was shown
  // before stays as it was.
  function open(record, source) {
    return watchRead(core.readRecord(record), source);
  }

  // A record read (core.readRecord's answer), watched or refused.
  function watchRead(reading, source) {
    const recordSeed = reading.ok ? core.recordSeed() : null;
    if (recordSeed === null) {
      refuse(`${source} cannot be watched: ${reading.ok ? "it names no seed (a first line \"# replay: --seed N\")" : reading.error}`);
      return false;
    }
    leave();
    onEnter();
    core.watchOpen();
    seed = recordSeed;
    active = true;
    reached = 0;
    notice.hidden = true;
    section.hidden = false;
    help.hidden = true;
    shown = null;
    core.watchSetSpeed(1);
    show(true);
    sync();
    return true;
  }

  function leave() {
    if (!active) return;
    clearTimeout(timer);
    clearTimeout(slicer);
    timer = slicer = 0;
    active = false;
    core.watchClose();
    section.hidden = true;
    endBox.hidden = true;
    help.hidden = false;
    sync();
    for (const listener of listeners) listener(null);
    if (location.hash.startsWith("#run=")) history.replaceState(null, "", location.pathname + location.search);
  }

  function refuse(message) {
    notice.textContent = message;
    notice.className = "problem";
    notice.hidden = false;
  }

  // A file is refused by its size before it is read: a string of gigabytes
  // would take the page down before the reader could refuse it.
  async function openFile(file) {
    if (file.size > WatchRecordLimit) {
      refuse(`${file.name} cannot be watched: it has ${file.size} bytes, more than the ` +
        `${WatchRecordLimit} (16 MB) a record may have.`);
      return;
    }
    let reading;
    try {
      reading = await core.readRecordFile(file);
    } catch (error) {
      refuse(`${file.name} cannot be read: ${error.message}`);
      return;
    }
    watchRead(reading, file.name);
  }

  function openFromAddress() {
    if (location.hash.startsWith("#run=")) open(location.hash, "The link");
  }

  // A control of the page keeps the keys it has a use for: Space presses a
  // button or a link, the arrows move the scrubber, a text field takes all.
  const keepsKey = (target, code) => target instanceof HTMLElement &&
    (target.matches("input:not([type=range]), textarea, select") ||
      (code === "Space" && target.matches("button, a[href], input")) ||
      ((code.startsWith("Arrow") || code === "Home" || code === "End") && target.matches("input")));

  // While watching, the keys are the player's, as a video player's are.
  window.addEventListener("keydown", (event) => {
    if (!active || keepsKey(event.target, event.code)) return;
    const code = WatchKeys[event.code];
    if (!code) return;
    event.preventDefault();
    press(code, event.repeat);
  });

  playButton.addEventListener("click", () => press(WatchKeys.Space));
  $("watch-step").addEventListener("click", () => press(WatchKeys.ArrowRight));
  $("watch-back").addEventListener("click", () => press(WatchKeys.ArrowLeft));
  speedSelect.addEventListener("change", () => setSpeed(Number(speedSelect.value)));
  scrubber.addEventListener("input", () => seek(Number(scrubber.value)));
  // A game on the watched run's course, or on a new one.
  $("watch-course").addEventListener("click", () => {
    leave();
    onLeave(seed);
  });
  $("watch-leave").addEventListener("click", () => {
    leave();
    onLeave(null);
  });
  const picker = $("watch-file");
  picker.addEventListener("change", () => {
    if (picker.files.length) openFile(picker.files[0]);
    picker.value = "";
  });
  // A record dropped anywhere on the page.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length) openFile(files[0]);
  });
  window.addEventListener("hashchange", openFromAddress);
  // Hidden, the playback waits, as the game does; back, it goes on at once.
  document.addEventListener("visibilitychange", () => {
    if (!active || !state.playing || testClock) return;
    clearTimeout(timer);
    timer = 0;
    if (!document.hidden) {
      deadline = now();
      schedule();
    }
  });

  return {
    get active() { return active; },
    get tick() { return active ? read().tick : 0; },
    get length() { return active ? read().length : 0; },
    get playing() { return active && read().playing; },
    get seeking() { return active && read().seeking; },
    get speed() { return active ? read().speed : 1; },
    get reached() { return reached; },
    get snapshots() { return core.watchKept().count; },
    get snapshotBytes() { return core.watchKept().bytes; },
    get status() { return active ? core.watchStatus() : ""; },
    get sliceTimes() { return slices.slice(); },
    get longestSlice() { return longestSlice; },
    open,
    openFromAddress,
    press,
    // A seek, done when no seek is left (another may take its place).
    seek(target) {
      seek(target);
      return this.settled();
    },
    settled() {
      if (!active || !read().seeking) return Promise.resolve();
      return new Promise((resolve) => settledWaiters.push(resolve));
    },
    advance,
    // Told the playback's state whenever the page shows it, and null as
    // watching ends.
    listen: (listener) => listeners.push(listener),
  };
}

// Watch mode: a record, from a link or a file, played back on its own seed
// with the game's 60 ms tick and a player's controls. The keys steer the
// playback instead of the game. A snapshot of the whole game every
// WatchSnapshotEvery ticks, taken as the run is first played through, makes a
// seek one restore and at most that many ticks run on.
"use strict";

const WatchSpeeds = [0.25, 0.5, 1, 2, 4, 8];
const WatchSnapshotEvery = 64;
// More ticks than a quarter of a second holds are not made up after a stall:
// one runs, and the playback goes on from there, as the game's own tick does.
const WatchCatchUpMs = 250;
// The reader's limit for a record (the replay tool's): a larger file is
// refused by its size, before it is read into the page at all.
const WatchRecordLimit = 16 << 20;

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
  let run = null; // { seed, length }; the module holds its events
  let tick = 0;
  let playing = false;
  let speed = 1;
  let timer = 0;
  let deadline = 0;
  let shown = null;
  let snapshots = new Map();
  let indexer = 0;
  let frame = 0;
  let indexed = 0; // every snapshot up to this tick is kept

  const period = () => core.tickInterval() / speed;

  function restore(state) {
    if (!core.restoreState(state)) throw new Error("a snapshot of this run does not restore");
  }

  function keep() {
    if (!snapshots.has(tick)) snapshots.set(tick, core.saveState());
  }

  // Runs tick `tick` + 1 with the events that came before it. The run ends
  // where its record says, before a close, or earlier where the game ended.
  function forward() {
    if (core.feed(tick + 1)) {
      setLength(tick);
      return;
    }
    core.tick();
    tick++;
    if (core.ended() && tick < run.length) setLength(tick);
    if (tick % WatchSnapshotEvery === 0) keep();
  }

  function setLength(length) {
    run.length = length;
    scrubber.max = String(length);
  }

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
    const now = { changes: core.changes(), repaints: core.repaints() };
    if (force || !shown || now.changes !== shown.changes || now.repaints !== shown.repaints) {
      shown = now;
      present();
    }
    scrubber.value = String(tick);
    tickText.textContent = `tick ${tick} of ${run.length}`;
    const atEnd = tick >= run.length;
    if (atEnd) pause();
    endBox.hidden = !atEnd;
    if (atEnd) {
      const caption = (name) => core.labels().find((l) => l.name === name).caption;
      result.textContent = `The run has ended after ${run.length} ticks: ` +
        `distance ${caption("lblPosition")}, score ${caption("lblScore")}.`;
    }
  }

  // The nearest snapshot at or before `target`, or the tick we are at when
  // that is nearer, then ticks run on to it.
  function seek(target) {
    target = Math.max(0, Math.min(run.length, Math.round(target)));
    let from = target - (target % WatchSnapshotEvery);
    while (!snapshots.has(from)) from -= WatchSnapshotEvery;
    if (target < tick || from > tick) {
      restore(snapshots.get(from));
      tick = from;
    }
    while (tick < Math.min(target, run.length)) forward();
    show(true);
  }

  // Plays the run through once in slices, between the frames, so that every
  // snapshot exists before the scrubber asks for it.
  function indexSlice() {
    indexer = 0;
    if (!active || indexed >= run.length) return;
    const here = { tick, state: core.saveState() };
    restore(snapshots.get(indexed));
    tick = indexed;
    const stop = performance.now() + 8;
    while (tick < run.length && performance.now() < stop) {
      forward();
      if (tick % WatchSnapshotEvery === 0 || tick >= run.length) indexed = tick;
    }
    if (tick >= run.length) indexed = run.length;
    restore(here.state);
    tick = here.tick;
    if (indexed < run.length) indexer = setTimeout(indexSlice, 0);
  }

  function schedule() {
    timer = setTimeout(onTimer, Math.max(0, deadline - now()));
  }

  // Every tick due by `time` on the playback's grid, then one frame.
  function advance(time) {
    if (!playing || time < deadline) return;
    let due = Math.floor((time - deadline) / period()) + 1;
    if (due * period() > WatchCatchUpMs) {
      due = 1;
      deadline = time + period();
    } else {
      deadline += due * period();
    }
    for (let i = 0; i < due && tick < run.length; ++i) forward();
    show(false);
  }

  function onTimer() {
    timer = 0;
    advance(now());
    if (playing) schedule();
  }

  function play() {
    if (tick >= run.length) seek(0);
    playing = true;
    playButton.textContent = "Pause";
    deadline = now() + period();
    if (!testClock) schedule();
  }

  function pause() {
    playing = false;
    playButton.textContent = "Play";
    clearTimeout(timer);
    timer = 0;
  }

  function setSpeed(value) {
    speed = value;
    speedSelect.value = String(value);
    if (playing) {
      clearTimeout(timer);
      play();
    }
  }

  function changeSpeed(by) {
    const at = WatchSpeeds.indexOf(speed) + by;
    if (at >= 0 && at < WatchSpeeds.length) setSpeed(WatchSpeeds[at]);
  }

  // Opens a record (a key script or a run link, as text or as a file's
  // bytes) read from `source` ("The link", a file's name). Returns false,
  // with the reason on the page, when it cannot be watched; what was shown
  // before stays as it was.
  function open(record, source) {
    const reading = core.readRecord(record);
    const read = reading.ok ? core.record() : null;
    if (!read || read.seed === null) {
      refuse(`${source} cannot be watched: ${read ? "it names no seed (a first line \"# replay: --seed N\")" : reading.error}`);
      if (read && active) core.readRecord(run.record); // the watched run's events again
      return false;
    }
    leave();
    onEnter();
    run = { seed: read.seed, length: read.end, record };
    active = true;
    notice.hidden = true;
    section.hidden = false;
    help.hidden = true;
    core.start(run.seed);
    tick = 0;
    shown = null;
    snapshots = new Map();
    indexed = 0;
    keep();
    setLength(run.length);
    show(true);
    indexer = setTimeout(indexSlice, 0);
    setSpeed(1);
    play();
    return true;
  }

  function leave() {
    if (!active) return;
    pause();
    clearTimeout(indexer);
    active = false;
    snapshots = new Map();
    section.hidden = true;
    endBox.hidden = true;
    help.hidden = false;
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
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      refuse(`${file.name} cannot be read: ${error.message}`);
      return;
    }
    open(bytes, file.name);
  }

  function openFromAddress() {
    if (location.hash.startsWith("#run=")) open(location.hash, "The link");
  }

  // A control of the page keeps the keys it has a use for: Space presses a
  // button or a link, the arrows move the scrubber, a text field takes all.
  const keepsKey = (target, code) => target instanceof HTMLElement &&
    (target.matches("input:not([type=range]), textarea, select") ||
      (code === "Space" && target.matches("button, a[href], input")) ||
      (code.startsWith("Arrow") && target.matches("input")));

  // While watching, the keys are the player's, as a video player's are.
  window.addEventListener("keydown", (event) => {
    if (!active || keepsKey(event.target, event.code)) return;
    const keys = {
      Space: () => (playing ? pause() : play()),
      ArrowRight: () => { pause(); seek(tick + 1); },
      ArrowLeft: () => { pause(); seek(tick - 1); },
      Equal: () => changeSpeed(1), NumpadAdd: () => changeSpeed(1),
      Minus: () => changeSpeed(-1), NumpadSubtract: () => changeSpeed(-1),
    };
    const act = keys[event.code];
    if (!act) return;
    event.preventDefault();
    act();
  });

  playButton.addEventListener("click", () => (playing ? pause() : play()));
  $("watch-step").addEventListener("click", () => { pause(); seek(tick + 1); });
  speedSelect.addEventListener("change", () => setSpeed(Number(speedSelect.value)));
  scrubber.addEventListener("input", () => seek(Number(scrubber.value)));
  // A game on the watched run's course, or on a new one.
  $("watch-course").addEventListener("click", () => {
    leave();
    onLeave(run.seed);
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
    if (!active || !playing || testClock) return;
    clearTimeout(timer);
    timer = 0;
    if (!document.hidden) {
      deadline = now();
      schedule();
    }
  });

  return {
    get active() { return active; },
    get tick() { return tick; },
    get length() { return run ? run.length : 0; },
    get playing() { return playing; },
    get speed() { return speed; },
    get indexed() { return indexed; },
    get snapshots() { return snapshots.size; },
    open,
    openFromAddress,
    seek,
    advance,
  };
}

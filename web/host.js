// The page host: runs the core's 60 ms tick, feeds it the keyboard, shows its
// canvas with the labels drawn over it, and keeps the run as a key script.
"use strict";
(function () {
  const help = document.getElementById("help");
  const notice = document.getElementById("notice");
  const canvas = document.getElementById("game");
  const endedBox = document.getElementById("ended");
  const newGameButton = document.getElementById("new-game");
  const download = document.getElementById("download");

  if (typeof WebAssembly !== "object") {
    document.getElementById("frame").hidden = true;
    help.textContent = "HekiraPlane needs WebAssembly, which this browser does not offer.";
    return;
  }

  const say = (text) => {
    notice.textContent = text;
    notice.hidden = false;
  };
  const params = new URLSearchParams(location.search);
  // ?clock=test: no timer; the tests step the ticks themselves.
  const testClock = params.get("clock") === "test";
  const face = '"Hekira Label Gothic"';
  const context = canvas.getContext("2d");

  let core = null;
  let seed = 0;
  let ticks = 0;
  let record = [];
  let held = new Set();
  let clock = null;
  let timer = 0;
  let ended = false;
  let shown = { changes: 0, repaints: 0 };
  let recordUrl = null;
  let watch = null;
  let testTime = 0; // the watch's clock under ?clock=test, moved by elapse()
  // Presents so far, and when each tick of the real timer was found due.
  const stats = { presents: 0, tickTimes: [] };

  function clockSeed() {
    return (Date.now() ^ Math.floor(performance.now() * 1000)) >>> 0;
  }

  function parseSeed(text) {
    if (!/^[0-9]{1,10}$/.test(text)) return null;
    const value = Number(text);
    return value <= 4294967295 ? value : null;
  }

  const colour = (c) => `rgb(${c & 255}, ${(c >> 8) & 255}, ${(c >> 16) & 255})`;

  // The canvas, then each visible label in painting order, clipped to its box
  // and aligned in it, its text's top at the box's top as on the desktop.
  function present() {
    context.putImageData(new ImageData(core.canvasRgba(), 640, 480), 0, 0);
    for (const label of core.labels()) {
      if (!label.visible || !label.caption) continue;
      context.save();
      context.beginPath();
      context.rect(label.left, label.top, label.width, label.height);
      context.clip();
      // The face has no bold or italic of its own: the browser emboldens it,
      // and italic is the desktop's slant, made here by shearing.
      const px = (label.points * 96) / 72;
      context.font = `${label.bold ? "bold " : ""}${px}px ${face}`;
      context.fillStyle = colour(label.color);
      // The desktop's bold thickens large text more than the browser's does:
      // an outline makes up the difference, none at 24 px and 3 px at 96 px,
      // as measured against the desktop's own rendering of the title.
      const thicken = label.bold ? Math.max(0, (px - 24) / 24) : 0;
      context.textAlign = label.alignRight ? "right" : "left";
      context.textBaseline = "alphabetic";
      // The baseline a whole pixel below the top, as FreeType rounds the ascent up.
      const ascent = Math.ceil(context.measureText(label.caption).fontBoundingBoxAscent);
      context.translate(label.alignRight ? label.left + label.width : label.left, label.top + ascent);
      if (label.italic) context.transform(1, 0, -0.207, 1, 0, 0);
      context.fillText(label.caption, 0, 0);
      if (thicken) {
        context.strokeStyle = context.fillStyle;
        context.lineWidth = thicken;
        context.lineJoin = "round";
        context.strokeText(label.caption, 0, 0);
      }
      context.restore();
    }
    stats.presents++;
  }

  // One tick; the page shows it only when the canvas or a label changed, or
  // the game asked for a repaint.
  function step() {
    core.tick();
    ticks++;
    const now = { changes: core.changes(), repaints: core.repaints() };
    if (now.changes !== shown.changes || now.repaints !== shown.repaints) {
      shown = now;
      present();
    }
    if (core.ended()) end();
  }

  function schedule() {
    timer = setTimeout(onTimer, clock.remaining(performance.now()));
  }

  function onTimer() {
    timer = 0;
    const now = performance.now();
    if (clock.remaining(now) > 0) {
      schedule();
      return;
    }
    clock.ticked(now);
    stats.tickTimes.push(now);
    step();
    if (!ended) schedule();
  }

  function stopTimer() {
    clearTimeout(timer);
    timer = 0;
  }

  // Esc on the title: the desktop program would end here; the page offers a
  // new game instead.
  function end() {
    ended = true;
    stopTimer();
    held.clear();
    endedBox.hidden = false;
  }

  function newGame(runSeed) {
    stopTimer();
    seed = runSeed;
    ticks = 0;
    ended = false;
    held = new Set();
    record = [`# replay: --seed ${seed}`];
    stats.tickTimes = [];
    core.start(seed);
    document.title = core.caption();
    endedBox.hidden = true;
    shown = { changes: core.changes(), repaints: core.repaints() };
    present();
    // The frame that first shows the title: its animation frame, once.
    if (!performance.getEntriesByName("title-first-frame").length) {
      requestAnimationFrame(() => performance.mark("title-first-frame"));
    }
    clock = new TickClock(performance.now(), core.tickInterval());
    if (!testClock) schedule();
    canvas.focus();
  }

  function newSeed() {
    let next = clockSeed();
    if (next === seed) next = (next + 1) >>> 0;
    return next;
  }

  function recordKey(down, code) {
    record.push(`${ticks + 1} ${down ? "down" : "up"} ${scriptKeyName(code)}`);
  }

  // The record as the desktop's --record writes it, its last line the ticks so far.
  const recordText = () => [...record, `${ticks} end`].join("\n") + "\n";

  function release(code, shift) {
    held.delete(code);
    recordKey(false, code);
    core.keyUp(code, shift);
  }

  // The game has the keyboard unless a control of the page (the link, the
  // button) has the focus.
  const gameHasFocus = () => document.activeElement === canvas || document.activeElement === document.body;

  window.addEventListener("keydown", (event) => {
    if (!core || watch.active) return;
    if (ended) {
      if (event.code === "Space" && event.target !== newGameButton) {
        event.preventDefault();
        newGame(newSeed());
      }
      return;
    }
    if (!gameHasFocus()) return;
    const code = virtualKey(event.code, event.key);
    if (!code) return;
    if (code === 32 || (code >= 37 && code <= 40)) event.preventDefault();
    held.add(code);
    recordKey(true, code); // an auto-repeat too, as the desktop's record has it
    core.keyDown(code, shiftState(event));
  });

  window.addEventListener("keyup", (event) => {
    if (!core || ended || watch.active) return;
    const code = virtualKey(event.code, event.key);
    if (held.has(code)) release(code, shiftState(event));
  });

  // Keys held when the page loses the focus would never come up: release them.
  window.addEventListener("blur", () => {
    if (!core || ended || watch.active) return;
    for (const code of [...held]) release(code, 0);
  });

  // Hidden, the game pauses; back, one tick at once and the grid from it.
  document.addEventListener("visibilitychange", () => {
    if (!core || ended || testClock || watch.active) return;
    if (document.hidden) {
      stopTimer();
    } else if (!timer) {
      clock.resumed(performance.now());
      schedule();
    }
  });

  canvas.addEventListener("mousedown", () => canvas.focus());
  newGameButton.addEventListener("click", () => newGame(newSeed()));

  // The run so far as a key script, in the desktop's record format.
  download.addEventListener("click", (event) => {
    if (!core) {
      event.preventDefault(); // nothing has run yet
      return;
    }
    if (recordUrl) URL.revokeObjectURL(recordUrl);
    recordUrl = URL.createObjectURL(new Blob([recordText()], { type: "text/plain" }));
    download.href = recordUrl;
    download.download = `hekiraplane-${seed}.keys`;
    setTimeout(() => canvas.focus(), 0);
  });

  // What the tests and benchmarks read; stepping only on the test clock.
  window.hekiraPage = {
    get seed() { return seed; },
    get ticks() { return ticks; },
    get ended() { return ended; },
    get presents() { return stats.presents; },
    get tickTimes() { return stats.tickTimes.slice(); },
    get record() { return recordText(); },
    scene: () => core.scene(),
    canvasHash: () => core.canvasHash(),
    labels: () => core.labels(),
    canvasRgba: () => core.canvasRgba().slice(),
    present,
    step(count = 1) {
      if (!testClock) throw new Error("step() needs the test clock (?clock=test)");
      for (let i = 0; i < count && !ended; ++i) step();
    },
    get watch() { return watch; },
    get moduleMemory() { return core.memoryBytes(); },
    // The watch's playback as if `ms` had passed, timer by timer.
    elapse(ms) {
      if (!testClock) throw new Error("elapse() needs the test clock (?clock=test)");
      for (let left = ms; left > 0; left -= 4) watch.advance((testTime += Math.min(4, left)));
    },
  };

  let firstSeed = clockSeed();
  if (params.has("seed")) {
    const asked = params.get("seed");
    const parsed = parseSeed(asked);
    if (parsed === null) {
      say(`"${asked}" is not a seed (a whole number from 0 to 4294967295): seed ${firstSeed} from the clock instead.`);
    } else {
      firstSeed = parsed;
    }
  }

  const fontReady = document.fonts.load(`24px ${face}`).catch(() => []);
  HekiraModule()
    .then((module) => fontReady.then(() => {
      core = wrapCore(module);
      watch = createWatch({
        core, present, testClock,
        now: testClock ? () => testTime : () => performance.now(),
        // The game stops while a run is watched; leaving starts one on its seed.
        onEnter() {
          stopTimer();
          held.clear();
          endedBox.hidden = true;
        },
        onLeave: (runSeed) => newGame(runSeed === null ? newSeed() : runSeed),
      });
      createShare({
        core,
        // The run so far, to the tick it has reached; a watched run as it is.
        hold() {
          if (watch.active) return;
          const read = core.readRecord(recordText());
          if (!read.ok) throw new Error(read.error);
        },
        done: () => canvas.focus(),
      });
      newGame(firstSeed);
      watch.openFromAddress();
    }))
    .catch((error) => say(`HekiraPlane could not start: ${error}`));
})();

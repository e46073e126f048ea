// The page host: runs the core's 60 ms tick, feeds it the keyboard, shows its
// canvas with the labels drawn over it, and has the module keep the run as a
// key script, as the desktop's record writer does.
"use strict";
(function () {
  const help = document.getElementById("help");
  const notice = document.getElementById("notice");
  const canvas = document.getElementById("game");
  const endedBox = document.getElementById("ended");
  const newGameButton = document.getElementById("new-game");
  const download = document.getElementById("download");
  const seedShown = document.getElementById("seed");

  // Where the page cannot work, it says so in its one line of help.
  const cannot = location.protocol === "file:"
    ? "HekiraPlane cannot run from a file: serve this folder over HTTP: make run-web, or any static web server."
    : typeof WebAssembly !== "object"
      ? "HekiraPlane needs WebAssembly, which this browser does not offer."
      : !(canvas.getContext && canvas.getContext("2d"))
        ? "HekiraPlane needs a canvas to draw on (HTML canvas 2D), which this browser does not offer."
        : "";
  if (cannot) {
    document.getElementById("frame").hidden = true;
    help.textContent = cannot;
    return;
  }

  const say = (text) => {
    notice.textContent = text;
    notice.hidden = false;
  };
  const params = new URLSearchParams(location.search);
  // ?clock=test: no timer; the tests step the ticks themselves.
  const testClock = params.get("clock") === "test";
  const context = canvas.getContext("2d");
  const labelLayer = new LabelLayer(document.getElementById("labels"));

  let core = null;
  let seed = 0;
  let ticks = 0;
  let held = new Set();
  let clock = null;
  let timer = 0;
  let ended = false;
  let shown = { changes: 0, repaints: 0 };
  let recordUrl = null;
  let watch = null;
  let testTime = 0; // the watch's clock under ?clock=test, moved by elapse()
  // The seed the address names, kept by every new game.
  let askedSeed = null;
  // Presents so far, and when each of the last ticks of the real timer was
  // found due (a bounded list: the page may run for days).
  const stats = { presents: 0, tickTimes: [], wakes: 0 };
  const TickTimesKept = 4096;
  // Keys pressed without a pointer, or tapped within a tick, released after
  // the next tick.
  let tapped = [];
  // The ticks run when each control was last touched down.
  const fingerDown = new Map();
  // What the page's other parts (today's course, the board) hear: each tick
  // run, each new game.
  const listeners = { tick: [], newGame: [] };
  const tell = (what) => listeners[what].forEach((listener) => listener());

  function clockSeed() {
    return (Date.now() ^ Math.floor(performance.now() * 1000)) >>> 0;
  }

  function parseSeed(text) {
    if (!/^[0-9]{1,10}$/.test(text)) return null;
    const value = Number(text);
    return value <= 4294967295 ? value : null;
  }

  // Only what changed: the canvas's damaged rectangles are put again from
  // the core's picture (`whole`: all of it, as for a new game); the labels
  // lie on their own layer, drawn again only when they change.
  function present(whole) {
    const damage = core.takeDamage();
    const picture = core.picture();
    if (whole) {
      context.putImageData(picture, 0, 0);
    } else {
      for (let i = 0; i < damage.length; i += 4) {
        context.putImageData(picture, 0, 0, damage[i], damage[i + 1], damage[i + 2], damage[i + 3]);
      }
    }
    labelLayer.draw(core.labels());
    stats.presents++;
  }

  // One tick; the page shows it only when the canvas or a label changed, or
  // the game asked for a repaint.
  function step() {
    // The controllers as the tick begins: their keys come before it, as the keyboard's do.
    gamepads.poll();
    core.tick();
    ticks++;
    // The desktop program would be gone: nothing more is shown.
    if (core.ended()) {
      end();
      return;
    }
    for (const code of tapped) if (held.has(code)) release(code, 0);
    tapped = [];
    tell("tick");
    const now = { changes: core.changes(), repaints: core.repaints() };
    if (now.changes !== shown.changes || now.repaints !== shown.repaints) {
      shown = now;
      present();
    }
  }

  // The timer counts whole milliseconds: rounded up, it wakes once a tick,
  // never a little early only to wait again.
  function schedule() {
    timer = setTimeout(onTimer, Math.ceil(clock.remaining(performance.now())));
  }

  function onTimer() {
    timer = 0;
    stats.wakes++;
    const now = performance.now();
    if (clock.remaining(now) > 0) {
      schedule();
      return;
    }
    clock.ticked(now);
    stats.tickTimes.push(now);
    if (stats.tickTimes.length > TickTimesKept) stats.tickTimes.splice(0, stats.tickTimes.length - TickTimesKept);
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
    core.padForget();
    tapped = [];
    core.gameBegin(seed);
    seedShown.textContent = `\u00b7 seed ${seed}`;
    stats.tickTimes = [];
    core.start(seed);
    document.title = core.caption();
    endedBox.hidden = true;
    shown = { changes: core.changes(), repaints: core.repaints() };
    present(true);
    tell("newGame");
    // The frame that first shows the title: its animation frame, once.
    if (!performance.getEntriesByName("title-first-frame").length) {
      requestAnimationFrame(() => performance.mark("title-first-frame"));
    }
    clock = new TickClock(performance.now(), core.tickInterval());
    if (!testClock) schedule();
    canvas.focus();
  }

  function newSeed() {
    if (askedSeed !== null) return askedSeed;
    let next = clockSeed();
    if (next === seed) next = (next + 1) >>> 0;
    return next;
  }

  const recordKey = (down, code) => core.gameKey(ticks + 1, down, code);

  // The record as the desktop's --record writes it, its last line the ticks so far.
  const recordText = () => core.gameText(ticks);

  // fromPad: a controller's key, already merged with the keyboard's.
  function release(code, shift, fromPad = false) {
    if (!fromPad && !core.padKeyboard(code, false)) return; // a controller holds it still
    held.delete(code);
    recordKey(false, code);
    core.keyUp(code, shift);
  }

  // A key for the game: Space after the end starts a new game (a first
  // press, not the held key's auto-repeat).
  function press(code, shift, repeat, fromPad = false) {
    if (ended) {
      if (code === 32 && !repeat) newGame(newSeed());
      return;
    }
    if (!fromPad) core.padKeyboard(code, true);
    held.add(code);
    recordKey(true, code); // an auto-repeat too, as the desktop's record has it
    core.keyDown(code, shift);
  }

  const gameHasFocus = () => document.activeElement === canvas || document.activeElement === document.body;
  // What a focused control of the page keeps for itself: Tab moves on, Enter
  // follows a link, Space and Enter press a button; the modifiers of Shift+Tab;
  // a field every key (the shared link, selected and copied from its field).
  const pageKeeps = (event) => [9, 16, 17, 18, 91, 92].includes(virtualKey(event.code, event.key)) ||
    event.key === "Enter" || (event.key === " " && document.activeElement.tagName === "BUTTON") ||
    document.activeElement.matches("input, select, textarea");
  // The browser keeps Tab, the function keys (F11) and its shortcuts.
  const browserKeeps = (event) => event.key === "Tab" || /^F[0-9]+$/.test(event.key) ||
    event.ctrlKey || event.altKey || event.metaKey;

  window.addEventListener("keydown", (event) => {
    if (!core || watch.active) return;
    if (!gameHasFocus()) {
      if (pageKeeps(event)) return;
      canvas.focus(); // the keys come back to the game
    }
    const code = virtualKey(event.code, event.key);
    if (!code) return;
    if (!browserKeeps(event)) event.preventDefault();
    press(code, shiftState(event), event.repeat);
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
  window.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch" &&
      !event.target.closest("a, #under button, #under input, #under select, #ended button, #watch-end button, #board button")) {
      canvas.focus();
    }
  });

  const layout = installLayout({
    frame: document.getElementById("frame"),
    under: document.getElementById("under"),
    controls: {
      climb: document.getElementById("climb"), jump: document.getElementById("jump"), back: document.getElementById("back"),
    },
  }, (scale) => {
    labelLayer.resize(scale);
    if (core) labelLayer.draw(core.labels());
  });
  const controls = document.getElementById("controls");
  installTouchControls({
    root: controls,
    climb: document.getElementById("climb"), jump: document.getElementById("jump"), back: document.getElementById("back"),
  }, (code, down) => {
    if (!core || watch.active) return;
    if (down) {
      press(code, 0, false);
      fingerDown.set(code, ticks);
    } else if (held.has(code)) {
      release(code, 0);
    }
  }, (code, finger) => {
    if (!finger) tapped.push(code);
    else if (core && !watch.active && held.has(code)) {
      if (fingerDown.get(code) === ticks) tapped.push(code);
      else release(code, 0);
    }
  }, () => {
    document.getElementById("how").textContent = "Hold Climb to climb \u00b7 Jump: jump, start \u00b7 Back: to the title, end";
    layout.touched();
  });
  const gamepads = installGamepads({
    core: () => core,
    watching: () => !!watch && watch.active,
    send(code, down) {
      if (down) press(code, 0, false, true);
      else if (!ended && held.has(code)) release(code, 0, true);
    },
    idle: () => ended || (!!watch && watch.active),
    testClock,
  });
  installFullScreen(document.getElementById("full-screen"), () => !controls.hidden);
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
    get wakes() { return stats.wakes; },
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
    get today() { return today; },
    get board() { return board; },
    get moduleMemory() { return core.memoryBytes(); },
    // The controllers read now, as between ticks (watching or after the end, on the test clock).
    readPads: () => gamepads.poll(),
    // The watch's playback as if `ms` had passed, timer by timer.
    elapse(ms) {
      if (!testClock) throw new Error("elapse() needs the test clock (?clock=test)");
      for (let left = ms; left > 0; left -= 4) watch.advance((testTime += Math.min(4, left)));
    },
  };

  let today = null;
  let board = null;
  let firstSeed = clockSeed();
  if (params.has("seed")) {
    const asked = params.get("seed");
    askedSeed = parseSeed(asked);
    if (askedSeed === null) {
      say(`"${asked}" is not a seed (a whole number from 0 to 4294967295): seed ${firstSeed} from the clock instead.`);
    } else {
      firstSeed = askedSeed;
    }
  }

  const fontReady = document.fonts.load(`24px ${LabelFace}`).catch(() => []);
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
      installWatchTouch({ watch, layout });
      createShare({
        // The run so far, to the tick it has reached; a watched run as it is.
        link: (site) => (watch.active ? core.watchLink(site) : core.gameLink(site, ticks)),
        text: () => (watch.active ? core.watchText() : recordText()),
        name: () => `hekiraplane-${watch.active ? "watched" : seed}.keys`,
        done: () => canvas.focus(),
      });
      const on = (what, listener) => listeners[what].push(listener);
      today = createToday({ core, params, say, on, seed: () => seed, play: (todaySeed) => newGame(todaySeed) });
      board = createBoard({ core, watch, today, on, seed: () => seed, record: recordText, focusGame: () => canvas.focus() });
      newGame(today.asked && askedSeed === null ? today.seed : firstSeed);
      keepOffline();
      watch.openFromAddress();
    }))
    .catch((error) => say(`HekiraPlane could not start: ${error}`));
})();

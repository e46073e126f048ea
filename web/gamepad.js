// Controllers through the Gamepad API, read once a tick: each pad's state
// goes to the core's module, which maps and merges it as the desktop does
// (host/Gamepads.h), and what comes back is the keyboard's own key downs
// and ups. Only pads in the standard mapping are read; the buttons of any
// other mapping mean nothing known, so such a pad is left alone with a note
// in the console.
"use strict";

const GamepadsRead = 16; // the module tells this many apart
const GamepadButtons = 17; // the standard mapping's, A first, the Guide last

// While watching, a pad's keys are the viewer's: they reach the watch as
// the keyboard's would, as key events of the window.
const GamepadViewerKeys = {
  32: { code: "Space", key: " " },
  37: { code: "ArrowLeft", key: "ArrowLeft" },
  39: { code: "ArrowRight", key: "ArrowRight" },
  107: { code: "NumpadAdd", key: "+" },
  109: { code: "NumpadSubtract", key: "-" },
  27: { code: "Escape", key: "Escape" },
};

// host: { core() (null until loaded), watching(), idle(), send(code, down),
// testClock } where send hands a key to the game. Returns { poll() }, for
// the host's tick; while no game ticks (a run watched, the game over) the
// pads are read on a 60 ms timer of their own once one has been seen (on
// the test clock only when poll() is called).
function installGamepads(host) {
  const noted = new Set();
  // The pads read at the last poll, by index.
  let read = new Set();
  let focused = true;
  // Browsers list pads only after their first gamepadconnected event: until
  // then nothing is read, and no timer of the pads' own runs.
  let seen = false;
  let timer = 0;

  const deliver = (events) => {
    for (const { code, down } of events) {
      if (!host.watching()) {
        host.send(code, down);
      } else if (GamepadViewerKeys[code]) {
        const { code: name, key } = GamepadViewerKeys[code];
        window.dispatchEvent(new KeyboardEvent(down ? "keydown" : "keyup", { code: name, key, keyCode: code, bubbles: true }));
      }
    }
  };

  const note = (pad) => {
    if (pad.mapping === "standard" || noted.has(pad.id)) return;
    noted.add(pad.id);
    console.info(`HekiraPlane: the controller "${pad.id}" has no standard mapping; it is not read.`);
  };

  function poll() {
    const core = host.core();
    if (!seen || !core || !focused || typeof navigator.getGamepads !== "function") return;
    let pads = [];
    try {
      pads = navigator.getGamepads() || [];
    } catch (_) {
      return; // a page the browser lets read no pads
    }
    const now = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected || !(pad.index >= 0 && pad.index < GamepadsRead)) continue;
      if (pad.mapping !== "standard") {
        note(pad);
        continue;
      }
      let buttons = 0;
      for (let i = 0; i < GamepadButtons && i < pad.buttons.length; ++i) {
        if (pad.buttons[i] && pad.buttons[i].pressed) buttons |= 1 << i;
      }
      const y = Number(pad.axes[1]);
      const stickY = Number.isFinite(y) ? Math.round(Math.max(-1, Math.min(1, y)) * 32767) : 0;
      now.add(pad.index);
      deliver(core.padRead(pad.index, buttons, stickY, host.watching()));
    }
    // A pad no longer listed is gone, with or without its event.
    for (const index of read) if (!now.has(index)) deliver(core.padGone(index));
    read = now;
  }

  window.addEventListener("gamepadconnected", (event) => {
    seen = true;
    if (event.gamepad) note(event.gamepad);
    if (!timer && !host.testClock) {
      timer = setInterval(() => {
        if (host.idle()) poll();
      }, 60);
    }
  });
  window.addEventListener("gamepaddisconnected", (event) => {
    const core = host.core();
    const index = event.gamepad ? event.gamepad.index : -1;
    if (!core || !read.has(index)) return;
    read.delete(index);
    deliver(core.padGone(index));
  });
  // Away from the page no pad is read (nor is the keyboard): what they
  // held is let go, as the keyboard's keys are.
  window.addEventListener("blur", () => {
    focused = false;
    const core = host.core();
    read = new Set();
    if (core) deliver(core.padAllGone());
  });
  window.addEventListener("focus", () => {
    focused = true;
  });

  return { poll };
}

// The on-screen controls: hidden until the page sees a touch, then a hold
// area for Up and buttons for Space and Esc. They end in the very key downs
// and ups the keyboard sends, so the game and its record cannot tell them
// apart. Each control holds its key while any finger is on it; several
// fingers on several controls at once each hold their own.
"use strict";

// controls: { root, climb, jump, back } (the buttons and the box they sit
// in); send(code, down) delivers a key; tapUp(code, finger) releases a key
// once a tick has seen it down (a finger's at once where one already has);
// shown() is told when the controls appear.
function installTouchControls(controls, send, tapUp, shown) {
  const { root } = controls;
  const held = [];

  // The first touch anywhere brings the controls out; a mouse or a pen never does.
  window.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch" || !root.hidden) return;
    root.hidden = false;
    shown();
  }, true);

  for (const [name, code] of [["climb", 38], ["jump", 32], ["back", 27]]) {
    const button = controls[name];
    const fingers = new Set();
    // A finger lifted off the control may have tapped it within one tick:
    // that press is let go only once a tick has seen it (tapUp), or a quick
    // tap on Jump would not start a game. Sliding off and a cancel let go now.
    const release = (id, lifted = false) => {
      if (!fingers.delete(id) || fingers.size) return;
      button.classList.remove("held");
      if (lifted) tapUp(code, true);
      else send(code, false);
    };
    held.push(() => {
      fingers.clear();
      button.classList.remove("held");
    });

    button.addEventListener("pointerdown", (event) => {
      // No focus, no compatibility mouse events, no text selection.
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      fingers.add(event.pointerId);
      if (fingers.size > 1) return;
      button.classList.add("held");
      send(code, true);
    });
    // Captured, the control hears a finger wherever it goes: one that
    // slides off lets go.
    button.addEventListener("pointermove", (event) => {
      if (!fingers.has(event.pointerId)) return;
      const box = button.getBoundingClientRect();
      const inside = event.clientX >= box.left && event.clientX < box.right &&
        event.clientY >= box.top && event.clientY < box.bottom;
      if (!inside) release(event.pointerId);
    });
    button.addEventListener("pointerup", (event) => release(event.pointerId, true));
    for (const type of ["pointercancel", "lostpointercapture"]) {
      button.addEventListener(type, (event) => release(event.pointerId));
    }
    // A click with no pointer behind it (detail 0: a screen reader, a
    // switch, the keyboard on a focused control): a press that one tick sees.
    button.addEventListener("click", (event) => {
      if (event.detail !== 0) return;
      send(code, true);
      tapUp(code);
    });
  }

  // The host releases every key on blur; the controls forget their fingers.
  window.addEventListener("blur", () => held.forEach((forget) => forget()));
  root.addEventListener("contextmenu", (event) => event.preventDefault());
}

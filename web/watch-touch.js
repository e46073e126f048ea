// Watching a run on a touch screen: the game's Climb, Jump and Back would do
// nothing there, so they stay away and the playback's own controls (play and
// pause, a tick back and on, the speed, the scrubber) grow to a finger's
// size, low on a screen held upright.
"use strict";

function installWatchTouch({ watch, layout }) {
  let touched = false;
  let watching = null;
  const update = () => {
    const now = watch.active;
    document.body.classList.toggle("watch-touch", now && touched);
    document.body.classList.toggle("watching", now);
    if (now !== watching) {
      watching = now;
      layout.watching(now);
    }
  };
  window.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "touch" || touched) return;
    touched = true;
    update();
  }, true);
  // Told at each frame the watch shows, and when it ends.
  watch.listen(update);
}

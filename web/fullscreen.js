// The full-screen control: the whole page (picture, labels, controls) full
// screen through the Fullscreen API; Esc or F11 leave as the browser has
// them. On a touch screen it also asks for landscape, where the engine lets
// a page lock the orientation.
"use strict";

function installFullScreen(button, touchSeen) {
  const root = document.documentElement;
  const request = root.requestFullscreen || root.webkitRequestFullscreen;
  const enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  if (!request || !enabled) return; // the button stays hidden
  const current = () => document.fullscreenElement || document.webkitFullscreenElement;
  const leave = () => (document.exitFullscreen || document.webkitExitFullscreen).call(document);
  const update = () => {
    button.textContent = current() ? "Leave full screen" : "Full screen";
  };
  button.hidden = false;
  update();
  document.addEventListener("fullscreenchange", update);
  document.addEventListener("webkitfullscreenchange", update);
  button.addEventListener("click", () => {
    if (current()) {
      Promise.resolve(leave()).catch(() => {});
      return;
    }
    Promise.resolve(request.call(root, { navigationUI: "hide" }))
      .then(() => {
        if (touchSeen() && screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock("landscape");
        }
        return undefined;
      })
      .catch(() => {}); // refused or not allowed: the page plays as it is
  });
}

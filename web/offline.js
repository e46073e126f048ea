// Keeps the whole site for offline play through the service worker (sw.js).
// A newer build found while the page runs is installed beside the one in
// use and takes over once this page has all it needs, so the next visit is
// the new build whole and this one stays the old build whole.
"use strict";

function keepOffline() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  const takeOver = (worker) => worker.postMessage("take-over");
  navigator.serviceWorker.register("sw.js").then((registration) => {
    if (registration.waiting) takeOver(registration.waiting);
    registration.addEventListener("updatefound", () => {
      const worker = registration.installing;
      worker.addEventListener("statechange", () => {
        if (worker.state === "installed" && navigator.serviceWorker.controller) takeOver(worker);
      });
    });
    // A registration is checked again only once a day by itself.
    return registration.update();
  }).catch(() => {}); // without it the page plays online as before
}

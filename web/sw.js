// The service worker: keeps every file of the site in one cache named by its
// scope and the content of them all, and answers the page from it, so that
// the page plays with the network gone. `make-sw.js` fills in Site when the
// site is built: each file's SHA-256, and the version made from them.
"use strict";

const Site = null;
// Other copies of the page on this origin (/a/ and /b/) keep caches of
// their own: this worker removes only its own scope's older ones.
const ScopeCaches = `hekiraplane ${self.registration.scope} `;
const CacheName = `${ScopeCaches}${Site.version}`;

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");

// Every file fetched past the HTTP cache and checked against its hash before
// any is kept: a server half-way through an upload installs nothing.
async function fetchSite() {
  const cache = await caches.open(CacheName);
  const responses = await Promise.all(Object.entries(Site.files).map(async ([name, hash]) => {
    const response = await fetch(name, { cache: "reload" });
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const got = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
    if (got !== hash) throw new Error(`${name}: not the file of this build`);
    return [name, response];
  }));
  await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
}

self.addEventListener("install", (event) => {
  event.waitUntil(fetchSite().catch(async (error) => {
    await caches.delete(CacheName);
    throw error;
  }));
});

// The first worker takes over at once; a later one when the page that
// found it says it has everything it needs.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

// A cache of an earlier worker, named by its version alone, is this scope's
// when every file in it is: the site's files all lie in its one folder.
async function ofThisScope(name) {
  const scope = self.registration.scope;
  const requests = await (await caches.open(name)).keys();
  return requests.every(({ url }) => url.startsWith(scope) && !url.slice(scope.length).includes("/"));
}

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names.map(async (name) => {
    const older = name.startsWith(ScopeCaches) ? name !== CacheName
      : /^hekiraplane-[0-9a-f]{16}$/.test(name) && await ofThisScope(name);
    if (older) await caches.delete(name);
  }))));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  const scope = new URL(self.registration.scope);
  if (event.request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page under any query (?seed=N) is the one index.html.
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  if (!(name in Site.files)) return;
  event.respondWith(caches.open(CacheName)
    .then((cache) => cache.match(name))
    .then((kept) => kept || fetch(event.request)));
});

// Keeps the page working offline once loaded: every file of the page is cached at
// install, and answered from the cache first (the query string, which only carries
// settings, is ignored). A new build has a new cache name, and the old cache goes.
"use strict";

const kCache = "vortex-@VERSION@";
const kFiles = ["./", "index.html", "vortex-page.js", "vortex.js", "vortex.wasm",
                "manifest.webmanifest", "icon.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
  self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(
    caches.match(event.request, { ignoreSearch: true })
      .then((cached) => cached || fetch(event.request)));
});

// Keeps every file of one build of the site, so the game starts without a network after the
// first visit. tools/web writes the build's version and its file list in below; a new build
// therefore changes this file, the browser installs the new worker, and it replaces the old
// build's files at once.
'use strict';

const VERSION = '@HOLDRUN_VERSION@';
const FILES = ['@HOLDRUN_FILES@'];
const CACHE_PREFIX = 'holdrun-site-';
const CACHE = CACHE_PREFIX + VERSION;
// Opening the page, with or without a query (?level=3), is answered with the cached page.
const PAGE = new URL('index.html', self.registration.scope).href;
const SCOPE_PATH = new URL(self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // 'no-cache' asks the server again for each file (a cheap "not modified" when it is the
    // same), so a stale copy in the browser's HTTP cache never slips into a new build.
    await cache.addAll(FILES.map((file) => new Request(file, {cache: 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

function cacheKey(request) {
  if (request.mode !== 'navigate') return request;
  const path = new URL(request.url).pathname;
  return path === SCOPE_PATH || path === SCOPE_PATH + 'index.html' ? PAGE : request;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(cacheKey(request), {ignoreSearch: true});
    return hit || fetch(request);
  })());
});

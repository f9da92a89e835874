// The service worker: keeps one whole build of the site, so that the game
// starts and plays without the network after one visit.
//
// Every request of the page goes to the network first, so a new build served
// is the one played at the next load; the kept copy answers only when the
// network cannot (no connection, a server error, or no answer to the page in
// a few seconds). A build is kept only
// whole and only as built: each file must match the digest the build wrote
// here, so a half-copied site or an error page never becomes the offline game.
'use strict';

// Written by web/sw-stamp.mjs when the site is built: the build's name and
// each file of the site with its SHA-256.
const BUILD = 'unstamped';
const FILES = {};

// Caches are shared by the whole origin: the scope keeps two copies of the
// game at different paths apart.
const PREFIX = `tarvolk ${self.registration.scope} `;
const CACHE = PREFIX + BUILD;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The file as this build has it, fetched past the browser's HTTP cache.
async function fetchOfBuild(name, digest) {
  const response = await fetch(new Request(name, { cache: 'no-cache' }));
  if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== digest) {
    throw new Error(`${name} is not the one of build ${BUILD} (the site is being replaced?)`);
  }
  // A fresh response: a redirected one cannot answer a navigation, and the
  // body is already decoded.
  const type = response.headers.get('Content-Type');
  return new Response(body, { headers: type ? { 'Content-Type': type } : {} });
}

async function keepBuild() {
  if (!FILES['index.html']) throw new Error('this worker was not stamped by scripts/build-web');
  const entries = Object.entries(FILES);
  entries.push(['./', FILES['index.html']]);
  const responses = await Promise.all(entries.map(([name, digest]) => fetchOfBuild(name, digest)));
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(responses.map((response, i) => cache.put(entries[i][0], response)));
  } catch (e) {
    await caches.delete(CACHE);  // never half a build
    throw e;
  }
}

self.addEventListener('install', (event) => {
  // A failed install leaves the worker before it, and its copy, in charge.
  event.waitUntil(keepBuild().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function kept(request) {
  return caches.match(request, { cacheName: CACHE, ignoreSearch: true });
}

async function networkElseKept(request) {
  let response;
  try {
    response = await fetch(request);
  } catch (e) {
    const copy = await kept(request);
    if (copy) return copy;
    throw e;
  }
  if (response.status < 500) return response;
  return (await kept(request)) || response;
}

// A page comes from the kept copy when the network fails, errs, or hangs
// rather than fails (a captive portal, a train's signal): past this long
// without an answer. Every other file of that page then comes from the kept
// copy too, so that one start never mixes two builds.
const PATIENCE_MS = 4000;
const keptPages = new Set();  // the clients whose page came from the kept copy

async function page(request, client) {
  const network = fetch(request);
  network.catch(() => {});
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, PATIENCE_MS, null); });
  const answer = await Promise.race([network.then((r) => (r.status < 500 ? r : null), () => null), late]);
  clearTimeout(timer);
  if (answer) return answer;
  const copy = await kept(request);
  if (!copy) return network;  // nothing kept: whatever the network gives
  if (client) keptPages.add(client);
  return copy;
}

async function fileOfKeptPage(request) {
  return (await kept(request)) || networkElseKept(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request, event.resultingClientId));
  } else if (keptPages.has(event.clientId)) {
    // A worker the page starts (the packer's) is of the same build.
    if (event.resultingClientId) keptPages.add(event.resultingClientId);
    event.respondWith(fileOfKeptPage(request));
  } else {
    event.respondWith(networkElseKept(request));
  }
});

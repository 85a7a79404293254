// The service worker of a site served over http(s): it keeps the site's files in a cache of the
// browser, so that after one visit the page opens and runs with no network. The build puts the
// list of the files and a version drawn from their content in front of this file (self.site),
// so that each build has a cache of its own: the worker of a new build fills its cache, takes
// over once no page of the old build is open, and then deletes the old build's cache.
'use strict';

const prefix = 'data-exercises-';
const cacheName = prefix + self.site.version;

self.addEventListener('install', (event) => {
  // Revalidated with the host, so that a file that the browser keeps from an older build does
  // not slip into this build's cache.
  event.waitUntil(caches.open(cacheName).then((cache) =>
    cache.addAll(self.site.files.map((name) => new Request(name, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith(prefix) && name !== cacheName)
    .map((name) => caches.delete(name)))));
});

// The site's files from the cache, the rest from the network. The folder's own address
// (".../") is its index.html.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const scope = self.registration.scope;
  if (!request.url.startsWith(scope)) return;
  const url = new URL(request.url);
  const name = url.href.slice(scope.length).replace(/[?#].*$/, '') || 'index.html';
  if (!self.site.files.includes(name)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(name))
    .then((response) => response || fetch(request)));
});

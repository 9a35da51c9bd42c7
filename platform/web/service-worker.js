// Keeps the pages and everything they fetch, so that a visitor who came once can play without a
// network: every request goes to the network first, and what came back is kept; without a
// network the kept copy answers. The players' own files live in the page's storage, not here.
'use strict';
var CACHE = 'pairfall-pages';
// What the pages need to start, kept at the first visit.
var FILES = ['./', 'index.html', 'editor.html', 'page.js', 'page_online.js', 'page.css', 'manifest.webmanifest', 'icon-128.png',
  'icon-256.png', 'pairfall.js', 'pairfall.wasm', 'leveledit.js', 'leveledit.wasm', 'data/level.dat',
  'data/prim.pic', 'data/fone.dat', 'data/font.dat'];

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    return cache.addAll(FILES);
  }).then(function() {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function(response) {
    if (response.ok) {
      var copy = response.clone();
      caches.open(CACHE).then(function(cache) { return cache.put(request, copy); });
    }
    return response;
  }, function() {
    return caches.match(request, {ignoreSearch: true}).then(function(kept) {
      return kept || Response.error();
    });
  }));
});

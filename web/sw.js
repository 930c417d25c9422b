// paint16's service worker: keeps the page's files so that it opens and works
// with no network once it has been visited. The build writes the version,
// drawn from the files' contents, and the list of files; a new build is a new
// cache, and the old one goes once the new one is complete.
const kVersion = '@PAINT16_VERSION@';
const kCache = 'paint16-' + kVersion;
const kFiles = [
  './',
@PAINT16_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('paint16-') && n !== kCache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// The kept copy first: the files of one build belong together. Anything else
// goes to the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(kCache).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((kept) => kept || fetch(request)),
    ),
  );
});

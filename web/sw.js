// paint16's service worker: keeps the page's files so that it opens and works
// with no network once it has been visited. The build writes the version,
// drawn from the files' contents, and the list of files; a new build is a new
// cache, and the old one goes once the new one is complete.
const kVersion = '@PAINT16_VERSION@';
const kCache = 'paint16-' + kVersion;
// The page itself is kept as './' and answers for index.html too.
const kPage = './';
const kFiles = [
  kPage,
@PAINT16_FILES@];

// Each file is asked of the server past the browser's HTTP cache, which may
// hold the last build's for as long as the server allowed: the server
// answers that the copy there is current (and nothing moves again) or sends
// this build's.
self.addEventListener('install', (event) => {
  const fresh = kFiles.map((file) => new Request(file, { cache: 'no-cache' }));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(fresh)).then(() => self.skipWaiting()));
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
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(kPage, self.location.href).pathname;
  const asked = url.pathname === scope + 'index.html' ? kPage : request;
  event.respondWith(
    caches.open(kCache).then((cache) => cache.match(asked, { ignoreSearch: true }).then((kept) => kept || fetch(request))),
  );
});

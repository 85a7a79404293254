// Offline use and installing, for the site served over http(s): the page names its manifest (the
// name and icons for a phone's home screen) and, once loaded, registers the service worker
// (sw.js) that keeps the site's files for the next visit. A page opened from disk (file://)
// needs neither, and may not even read the manifest: there nothing changes.
'use strict';

if ((location.protocol === 'https:' || location.protocol === 'http:') &&
  'serviceWorker' in navigator) {
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.json';
  document.head.appendChild(manifest);
  window.addEventListener('load', () => {
    // Where the browser refuses (a private window, a host without https), the page works as
    // before, online.
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}

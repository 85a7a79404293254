// The site after one visit over http, with no network: the page can be installed, and the
// service worker has kept its files, so that the page reloads and runs its programs (the one
// shown and one never opened before) with the browser offline and the server gone. A new build's worker replaces the old build's
// cache. From disk (file://) the page registers nothing and names no manifest.
//
//   node offline.js SITE_DIR OUT_DIR   (puppeteer-core found through NODE_PATH)
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');
const { serve } = require('./server');
const { policy } = require('./policy');
const { fail, open, begin, closeAll, finish } = require('./check');

const [site, out] = process.argv.slice(2).map((dir) => dir && path.resolve(dir));
if (!out) {
  console.error('usage: node offline.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const patience = { timeout: 30000, polling: 50 };
// Every page is opened by check.js's open, which fails the test on any error in the page's
// console: a resource that cannot be loaded offline is one.

async function waitUntilWaiting(page, program, count) {
  await page.waitForFunction((name, n) => window.pageState.waits(name) >= n &&
    window.pageState.state(name) === 'reading', patience, program, count);
}

// Types the lines of a run, each once the program waits for it, and waits for its end.
async function run(page, program, lines, ending) {
  const first = await page.evaluate((name) => window.pageState.waits(name), program);
  for (const [index, line] of lines.entries()) {
    await waitUntilWaiting(page, program, first + index);
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
  await page.waitForFunction((name, end) => window.pageState.text(name).endsWith(end),
    patience, program, ending);
}

const cacheNames = (page) => page.evaluate(() => caches.keys());
// Waits until the page's service worker is active; throws if none comes.
async function workerReady(page) {
  const ready = await page.evaluate((timeout) => Promise.race([
    navigator.serviceWorker.ready.then(() => true),
    new Promise((resolve) => setTimeout(() => resolve(false), timeout))]), patience.timeout);
  if (!ready) throw new Error('no service worker became active');
}

// One visit, then offline: the browser's network emulation off and the server closed.
async function offline(browser, url, server) {
  const what = 'offline after one visit';
  const page = await open(browser, what, { width: 390, height: 844, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  try {
    await page.goto(url + '#prime-test');
    await waitUntilWaiting(page, 'prime-test', 1);
    await workerReady(page);
    const names = await cacheNames(page);
    if (names.length !== 1) fail(what + ': caches ' + JSON.stringify(names));
    // What a phone asks of a page that it puts on its home screen: the manifest, its icons
    // and the worker, as Chromium checks them.
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length > 0) {
      fail(what + ': not installable: ' + installabilityErrors.map((error) => error.errorId).join(', '));
    }
    await page.setOfflineMode(true);
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    await page.reload();
    await waitUntilWaiting(page, 'prime-test', 1);
    await run(page, 'prime-test', ['97'], 'A(z) 97 primszam.\n[A program véget ért, kilépési kód: 0]');
    // A program whose file the first visit never loaded.
    await page.click('a[data-program="frost-days"]');
    await run(page, 'frost-days', ['f', 'frost-days.txt', 'n'],
      'Legmagasabb, fagypont alatti homerseklet: -1 fok.\nFuttassam ujra (I/N)? n\n' +
      '[A program véget ért, kilépési kód: 0]');
    await page.screenshot({ path: path.join(out, 'offline-frost-days.png') });
    console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
    await page.screenshot({ path: path.join(out, 'failed-offline.png') }).catch(() => {});
  } finally {
    await page.close();
  }
}

// A new build of the site (one file changed, its service worker written again) on the same
// address: once the old build's page is closed, the new worker takes over and only the new
// build's cache is left.
async function newBuild(browser, copy, url) {
  const what = 'a new build replaces the old cache';
  const page = await open(browser, what);
  try {
    await page.goto(url + '#prime-test');
    await waitUntilWaiting(page, 'prime-test', 1);
    await workerReady(page);
    const before = await cacheNames(page);
    await page.close();
    fs.appendFileSync(path.join(copy, 'page.css'), '\n/* the next build */\n');
    execFileSync(process.execPath, [path.join(__dirname, '..', 'build', 'write-service-worker.js'), copy]);
    // The visit that finds the new worker waiting. The new worker takes over once no page of
    // the old build is open, at a moment of the browser's choosing: the debugger makes it now.
    const finder = await open(browser, what);
    await finder.goto(url + '#prime-test');
    await finder.waitForFunction(() => navigator.serviceWorker.getRegistration().then(
      (registration) => registration && registration.waiting !== null), patience);
    const scopeURL = await finder.evaluate(() => navigator.serviceWorker.getRegistration().then(
      (registration) => registration.scope));
    const session = await finder.createCDPSession();
    await session.send('ServiceWorker.enable');
    await session.send('ServiceWorker.skipWaiting', { scopeURL });
    await finder.waitForFunction(() => navigator.serviceWorker.getRegistration().then(
      (registration) => registration.waiting === null), patience);
    let after = [];
    const deadline = Date.now() + patience.timeout;
    while (Date.now() < deadline) {
      after = await cacheNames(finder);
      if (after.length === 1 && after[0] !== before[0]) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await finder.close();
    // The next visit is served the new build.
    const next = await open(browser, what);
    await next.goto(url + '#prime-test');
    await waitUntilWaiting(next, 'prime-test', 1);
    const css = await next.evaluate(() => fetch('page.css').then((response) => response.text()));
    await next.close();
    if (before.length !== 1 || after.length !== 1 || after[0] === before[0]) {
      fail(what, '  before: ' + JSON.stringify(before) + ', after: ' + JSON.stringify(after));
    } else if (!css.includes('the next build')) fail(what + ': the old page.css is served');
    else console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
  }
}

// From disk: no manifest named, no worker registered.
async function fromDisk(browser) {
  const what = 'from disk nothing registered';
  const page = await open(browser, what);
  try {
    await page.goto('file://' + path.join(site, 'index.html') + '#prime-test');
    await waitUntilWaiting(page, 'prime-test', 1);
    // A worker would be registered at the load event.
    await page.waitForFunction(() => document.readyState === 'complete', patience);
    const found = await page.evaluate(() => ({
      manifest: document.querySelector('link[rel="manifest"]') !== null,
      controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
    }));
    if (found.manifest || found.controlled) fail(what, '  ' + JSON.stringify(found));
    else console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
  } finally {
    await page.close();
  }
}

(async () => {
  const folder = begin(out, 'page-offline-');
  const copy = path.join(folder, 'site');
  fs.cpSync(site, copy, { recursive: true });
  const headers = { 'Content-Security-Policy': policy };
  // Each case in a browser of its own: a fresh profile has neither worker nor cache.
  const cases = [
    async (browser) => {
      const server = await serve(site, headers);
      await offline(browser, `http://127.0.0.1:${server.address().port}/index.html`, server);
    },
    async (browser) => {
      const server = await serve(copy, headers);
      try {
        await newBuild(browser, copy, `http://127.0.0.1:${server.address().port}/index.html`);
      } finally {
        server.close();
      }
    },
    fromDisk,
  ];
  try {
    for (const [index, each] of cases.entries()) {
      const browser = await launchChromium(puppeteer, path.join(folder, String(index)));
      try {
        await each(browser);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await closeAll({ folder });
  }
  finish();
})();

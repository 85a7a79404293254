// What the page's tests share: the count of failed checks, each reported as it is found ("ok   "
// or "FAIL " and what was checked), a page that fails the test on any error it shows, and the
// start and the end of a run.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

let failures = 0;

function fail(what, detail) {
  ++failures;
  console.log('FAIL ' + what + (detail ? '\n' + detail : ''));
}

// The failures so far: a check made of several sees whether any of its own failed.
const failed = () => failures;

// Fails the test on any uncaught error on `page` or error or warning in its console.
function watch(page, what) {
  page.on('pageerror', (error) => fail(what + ': uncaught error on the page', '  ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      fail(what + ': console ' + message.type(), '  ' + message.text());
    }
  });
}

// A new page of `browser` in `viewport`, watched for errors.
async function open(browser, what, viewport = { width: 1000, height: 900 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  watch(page, what);
  return page;
}

// The start of a run: makes `out`, where the screenshots go, and returns a new temporary folder
// whose name starts with `prefix`.
function begin(out, prefix) {
  fs.mkdirSync(out, { recursive: true });
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Closes what a run opened (the browser and the server, where it has one) and removes its
// temporary folder.
async function closeAll({ browser, server, folder }) {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(folder, { recursive: true, force: true });
}

// Says "all passed" or how many checks failed, and exits with 0 or 1.
function finish() {
  console.log(failures === 0 ? 'all passed' : failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
}

module.exports = { fail, failed, watch, open, begin, closeAll, finish };

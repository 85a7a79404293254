// The page checked by axe-core (the version pinned with the page's packages) against WCAG 2.2
// A and AA and axe's best practices: each program, in a desktop and a phone viewport, in each
// state of the page below. Any violation, and any error on the page, fails the test. The page
// is served from 127.0.0.1 with the content security policy that a host may send, so that axe
// sees what a visitor sees.
//
//   node accessibility.js SITE_DIR OUT_DIR   (axe-core and puppeteer-core found through NODE_PATH)
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');
const { serve } = require('./server');
const { policy } = require('./policy');
const { fail, watch, readState, begin, closeAll, finish, programsOf } = require('./check');

const [site, out] = process.argv.slice(2).map((dir) => dir && path.resolve(dir));
if (!out) {
  console.error('usage: node accessibility.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
const programs = programsOf(site);
const viewports = {
  desktop: { width: 1280, height: 900 },
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};
// The states of the page that axe examines, each brought about on a freshly opened page whose
// program waits for its first answer. One more state is one more line.
// The screen-reader mode is remembered from page to page: each state sets it as it needs it.
async function screenReaderMode(page, on) {
  // The choice kept arrives once the page has read its storage.
  await page.waitForFunction(() => document.getElementById('storage-note').textContent !== '');
  if (await page.$eval('#screen-reader', (box) => box.checked) !== on) await page.click('#screen-reader');
  await page.waitForSelector('.console:not([hidden]) .xterm-accessibility-tree', { hidden: !on });
}
const states = {
  'terminal': (page) => screenReaderMode(page, false),
  'screen reader': (page) => screenReaderMode(page, true),
  'editor': async (page) => {
    await page.click('#new-file');
    await page.waitForSelector('#editor:not([hidden])');
  },
};
const patience = { timeout: 30000, polling: 50 };

async function examine(browser, url, program, viewport, state) {
  const what = `${program}, ${viewport}, ${state}`;
  const page = await readState(await browser.newPage());
  watch(page, what);
  try {
    await page.setViewport(viewports[viewport]);
    await page.goto(url + '#' + program);
    await page.waitForFunction((name) => window.pageState.state(name) === 'reading', patience,
      program);
    await states[state](page);
    // Through the debugger rather than a script tag, which the page's policy would refuse.
    await page.evaluate(axeSource);
    const result = await page.evaluate((only) => window.axe.run(document,
      { runOnly: { type: 'tag', values: only }, resultTypes: ['violations'] }), tags);
    for (const violation of result.violations) {
      fail(`${what}: ${violation.id} (${violation.impact}) ${violation.help}`,
        violation.nodes.map((node) => '  ' + node.target.join(' ') + '\n    ' +
          node.failureSummary.replace(/\n/g, '\n    ')).join('\n'));
    }
    if (result.violations.length === 0) console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
  } finally {
    const name = `axe-${program}-${viewport}-${state.replace(/ /g, '-')}.png`;
    await page.screenshot({ path: path.join(out, name) }).catch(() => {});
    await page.close();
  }
}

(async () => {
  const folder = begin(out, 'page-axe-');
  const server = await serve(site, { 'Content-Security-Policy': policy });
  const browser = await launchChromium(puppeteer, folder);
  try {
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    for (const program of programs) {
      for (const viewport of Object.keys(viewports)) {
        for (const state of Object.keys(states)) await examine(browser, url, program, viewport, state);
      }
    }
  } finally {
    await closeAll({ browser, server, folder });
  }
  finish();
})();

// The page's layout as it loads and at every width: it does not jump while it loads (the
// cumulative layout shift of a first visit from a phone on a slow mobile network, with a
// processor 4 times slower, stays below 0.1, as Lighthouse's mobile emulation measures it), and
// the programs' names break between their words, never inside one.
//
//   node layout.js SITE_DIR OUT_DIR   (puppeteer-core found through NODE_PATH)
'use strict';
const path = require('path');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');
const { serve } = require('./server');
const { fail, open, begin, closeAll, finish, programsOf } = require('./check');

const [site, out] = process.argv.slice(2).map((dir) => dir && path.resolve(dir));
if (!out) {
  console.error('usage: node layout.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const programs = programsOf(site);
const phone = { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true };
// Lighthouse's slow mobile network: 150 ms round trips, 1.6 Mbit/s down, 750 kbit/s up.
const slowNetwork = { offline: false, latency: 150, download: 1.6e6 / 8, upload: 0.75e6 / 8 };
const patience = { timeout: 60000, polling: 50 };

// The shifts from the start of loading until the page has drawn all that it loads.
async function layoutShift(browser, url, program) {
  const what = `layout shift of a first visit on a phone, ${program}`;
  const page = await open(browser, what, phone);
  try {
    await page.emulateNetworkConditions(slowNetwork);
    await page.emulateCPUThrottling(4);
    await page.evaluateOnNewDocument(() => {
      window.layoutShifts = [];
      const keep = (entries) => {
        for (const shift of entries) {
          if (!shift.hadRecentInput) {
            window.layoutShifts.push({ value: shift.value, moved: shift.sources.map((source) =>
              source.node ? source.node.id || source.node.className || source.node.nodeName : '?') });
          }
        }
      };
      const observer = new PerformanceObserver((list) => keep(list.getEntries()));
      observer.observe({ type: 'layout-shift', buffered: true });
      // The shifts so far, also those not yet handed to the observer.
      window.shiftsSoFar = () => {
        keep(observer.takeRecords());
        return window.layoutShifts;
      };
    });
    // The load over the slow network, on a slowed processor, is given the patience of the
    // waits for the page.
    await page.goto(url + '#' + program, { timeout: patience.timeout });
    // Until the page has loaded all that it shows: the prompt, the folder's note and list, the
    // fonts; then two frames drawn, in which what moved is measured.
    await page.waitForFunction((name) => window.pageState.state(name) === 'reading' &&
      window.pageState.text(name) !== '' && document.readyState === 'complete' &&
      document.fonts.status === 'loaded' &&
      document.getElementById('storage-note').textContent !== '' &&
      document.getElementById('files').childElementCount > 0, patience, program);
    const shifts = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
      requestAnimationFrame(() => resolve(window.shiftsSoFar())))));
    const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
    if (total >= 0.1) {
      fail(`${what}: ${total.toFixed(3)} (0.1 allowed)`,
        shifts.map((shift) => `  ${shift.value.toFixed(3)}: ${shift.moved.join(', ')}`).join('\n'));
    } else console.log(`ok   ${what}: ${total.toFixed(3)}`);
  } catch (error) {
    fail(what, '  ' + error.message);
  } finally {
    await page.close();
  }
}

// The words of the programs' names and descriptions, and of the title (with the program's name
// as typed, "race-ledger"), that a line break cuts or that stick out of their box.
function wordsBroken() {
  const found = [];
  for (const box of document.querySelectorAll('#programs a, #program-title')) {
    const right = box.getBoundingClientRect().right;
    const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const word of node.data.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(node, word.index);
        range.setEnd(node, word.index + word[0].length);
        const rects = range.getClientRects();
        if (rects.length !== 1 || rects[0].right > right + 0.5) found.push(word[0]);
      }
    }
  }
  return found;
}

// Every program's title and the programs' names at phone and desktop widths.
async function names(browser, url) {
  for (const width of [320, 360, 390, 412, 768, 1280]) {
    const what = `programs' names at ${width} pixels`;
    const page = await open(browser, what, { width, height: 844, isMobile: width < 768,
      hasTouch: width < 768, deviceScaleFactor: 2 });
    try {
      await page.goto(url);
      const broken = new Set();
      for (const program of programs) {
        await page.evaluate((name) => { location.hash = name; }, program);
        await page.waitForFunction((name) => document.getElementById('program-title')
          .textContent.includes('(' + name + ')'), patience, program);
        for (const word of await page.evaluate(wordsBroken)) broken.add(word);
      }
      if (broken.size > 0) {
        fail(what + ': broken inside or out of its box: ' + [...broken].join(', '));
        await page.screenshot({ path: path.join(out, `failed-names-${width}.png`) });
      } else console.log('ok   ' + what);
    } catch (error) {
      fail(what, '  ' + error.message);
    } finally {
      await page.close();
    }
  }
}

(async () => {
  const folder = begin(out, 'page-layout-');
  const server = await serve(site);
  const browser = await launchChromium(puppeteer, folder);
  try {
    const url = `http://127.0.0.1:${server.address().port}/index.html`;
    // A first visit each: nothing kept by the browser from the one before.
    for (const program of programs) {
      const context = await browser.createBrowserContext();
      await layoutShift(context, url, program);
      await context.close();
    }
    await names(browser, url);
  } finally {
    await closeAll({ browser, server, folder });
  }
  finish();
})();

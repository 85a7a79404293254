// The page's folder and its every-day use, in headless Chromium as a user meets them: big files
// (the editor, the page's memory with a big file in the folder, a storage that is full, a file of
// over 100 MB), two tabs of one browser on one folder, a host whose content security policy
// refuses WebAssembly, and what a screen-reader, keyboard or touch user needs. Screenshots of
// failures go to OUT_DIR.
//
//   node folder.js SITE_DIR OUT_DIR      (puppeteer-core found through NODE_PATH)
//   GROUP=big|tabs|host|student runs one group; all of them by default.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');
const { serve } = require('./server');
const {
  fail, failed, open, watch, readState, begin, closeAll, finish, patience, desktop, phone,
  statusLine, screenText, waits, waitUntilWaiting, until, storageName, settingStored,
  downloadsInto, screenEndsWith, fileListed,
} = require('./check');

const [site, out] = process.argv.slice(2).map((dir) => dir && path.resolve(dir));
if (!out) {
  console.error('usage: node folder.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const group = process.env.GROUP || null;

// ---- What a user does and sees ------------------------------------------------------------



// Types each of `answers` once the program waits for it, the first at the wait it is at, or
// at its first.
async function answer(page, program, answers) {
  const first = Math.max(1, await waits(page, program));
  for (const [i, text] of answers.entries()) {
    await waitUntilWaiting(page, program, first + i);
    await page.focus(`#terminal-${program} textarea`);
    for (const key of text) {
      if (key === '\n') await page.keyboard.press('Enter');
      else await page.keyboard.type(key);
    }
  }
}


// The program ended; Enter starts it again once it has.
async function runAgain(page, program) {
  await page.waitForFunction((name) => window.pageState.state(name) === 'ended', patience, program);
  const count = await waits(page, program);
  await page.click('#restart');
  await waitUntilWaiting(page, program, count + 1);
}

// Until the folder has been read from storage (the page says whether it keeps it).
async function folderRead(page) {
  await page.waitForFunction(() => document.getElementById('storage-note').textContent !== '', patience);
}


// Until `name` is listed (with `size` in its text, where given) or, with `gone`, is not.
async function untilListed(page, name, { gone = false, size = '' } = {}, timeout = patience.timeout) {
  await page.waitForFunction((wanted, absent, bytes) => {
    const row = Array.from(document.querySelectorAll('#files .file-name'))
      .find((each) => each.textContent.startsWith(wanted + ' ('));
    return absent ? !row : row && row.textContent.includes(bytes);
  }, { timeout, polling: 50 }, name, gone, size);
}

// A file chosen by "Fájl hozzáadása…": a file of the machine, as a user picks it.
async function choose(page, file) {
  const chooser = await page.$('#choose');
  await chooser.uploadFile(file);
}

async function writeInEditor(page, name, text) {
  await page.click('#new-file');
  await page.focus('#editor-name');
  await page.keyboard.type(name);
  await page.$eval('#editor-text', (area, value) => {
    area.value = value;
  }, text);
  await page.click('#editor-save');
}

// Answers the page's questions (confirm()) with `answers` in turn, true for OK, and keeps what
// they asked in `asked`; a question beyond them fails the check.
function answerDialogs(page, what, answers, asked) {
  page.on('dialog', async (dialog) => {
    asked.push(dialog.message());
    if (answers.length === 0) {
      fail(what + ': an unexpected question', '  ' + dialog.message());
      await dialog.dismiss();
    } else if (answers.shift()) await dialog.accept();
    else await dialog.dismiss();
  });
}

// Runs one check on a fresh page of `context`; a thrown error fails it with a screenshot. The
// body gets the page, the answers for its questions and the questions asked.
async function check(context, url, what, body, { viewport = desktop, watchConsole = true } = {}) {
  const failuresBefore = failed();
  const page = watchConsole ? await open(context, what, viewport)
    : await readState(await context.newPage());
  if (!watchConsole) {
    await page.setViewport(viewport);
    page.on('pageerror', (error) => fail(what + ': uncaught error on the page', '  ' + error.message));
  }
  const answers = [];
  const asked = [];
  answerDialogs(page, what, answers, asked);
  try {
    if (url) await page.goto(url);
    await body(page, answers, asked);
    if (failed() === failuresBefore) console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
    await page.screenshot({ path: path.join(out, 'failed-' + what.replace(/\W+/g, '-') + '.png') })
      .catch(() => {});
  } finally {
    await page.close();
  }
}

// Data lines of frost-days: `days` temperatures after their count, 5 to 6 bytes each.
function frostData(days) {
  const lines = [String(days)];
  for (let day = 0; day < days; ++day) lines.push(String(((day * 7919) % 400 - 200) / 10));
  return lines.join('\n') + '\n';
}

// ---- Big files ----------------------------------------------------------------------------

// The JS heap and the ArrayBuffers of a page, in bytes, after a garbage collection.
async function memoryOf(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage');
  const usage = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usage.usedSize + (usage.backingStorageSize || 0);
}

async function runBigFiles(browser, base, origin, scratch) {
  // "Megnyitás" on a file too big to edit: its size and first lines, at once.
  const big = path.join(scratch, 'sok-nap.txt');
  fs.writeFileSync(big, frostData(15000));
  const bigSize = fs.statSync(big).size;
  await check(browser, base + '#frost-days', `a big file opened (${origin})`, async (page) => {
    await waitUntilWaiting(page, 'frost-days', 1);
    await choose(page, big);
    await untilListed(page, 'sok-nap.txt');
    await page.click('button[aria-label="Megnyitás: sok-nap.txt"]');
    await page.waitForSelector('#editor-big:not([hidden])', { timeout: 10000 });
    const shown = await page.evaluate(() => ({
      text: document.getElementById('editor-big').textContent,
      area: document.getElementById('editor-text').value.length,
      editable: !document.getElementById('editor-text').hidden,
    }));
    const size = bigSize.toLocaleString('hu-HU') + ' bájt';
    if (!shown.text.includes(size) || !shown.text.includes('túl nagy') ||
      !shown.text.includes('Letöltés') || !shown.text.includes('15000\n' + frostData(3).split('\n')[1] + '\n')) {
      fail('the big file is shown as', '  ' + JSON.stringify(shown.text.slice(0, 400)));
    }
    if (shown.area !== 0 || shown.editable) fail('the big file is in the text area: ' + shown.area + ' characters');
    // The page answers, and the file runs.
    await answer(page, 'frost-days', ['f\n', 'sok-nap.txt\n']);
    const missing = await screenEndsWith(page, 'frost-days', 'Futtassam ujra (I/N)?');
    if (missing !== null) fail('the big file did not run', '  ' + missing.slice(-300));
  });

  // The page's memory does not grow with the folder: a page opened with a 40 MB file in it, on a
  // program that reads data files.
  const large = path.join(scratch, 'negyven.txt');
  fs.writeFileSync(large, Buffer.alloc(40 * 1048576, '-1.5\n'));
  await check(browser, base + '#frost-days', `the page's memory with a 40 MB file in the folder (${origin})`,
    async (page, answers) => {
      await waitUntilWaiting(page, 'frost-days', 1);
      await folderRead(page);
      const without = await memoryOf(page);
      await choose(page, large);
      await untilListed(page, 'negyven.txt');
      const other = await readState(await page.browser().newPage());
      watch(other, 'the page opened again');
      try {
        await other.goto(base + '#frost-days');
        await waitUntilWaiting(other, 'frost-days', 1);
        await folderRead(other);
        await untilListed(other, 'negyven.txt');
        const withFile = await memoryOf(other);
        const grown = (withFile - without) / 1048576;
        console.log(`     memory: ${(without / 1048576).toFixed(1)} MB without the file, ` +
          `${(withFile / 1048576).toFixed(1)} MB with it`);
        if (grown > 10) fail(`the page grew by ${grown.toFixed(1)} MB with a 40 MB file in its folder`);
      } finally {
        await other.close();
      }
      answers.push(true);
      await page.click('button[aria-label="Törlés: negyven.txt"]');
      await untilListed(page, 'negyven.txt', { gone: true });
    });

  // A file that the storage cannot keep is refused with a word: a storage that says it has 1 MB
  // left, then one that takes the browser's word for room but fails to store 3 MB.
  const three = path.join(scratch, 'harom-mega.txt');
  fs.writeFileSync(three, Buffer.alloc(3 * 1048576, '-2\n'));
  await check(browser, 'about:blank', `a file the storage cannot keep (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      window.storageFull = { estimate: true, put: true };
      const estimate = navigator.storage ? navigator.storage.estimate.bind(navigator.storage) : null;
      if (navigator.storage) navigator.storage.estimate = async () => (window.storageFull.estimate || !estimate
        ? { quota: 3 * 1048576, usage: 2 * 1048576 } : estimate());
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (value, key) {
        if (window.storageFull.put && (value?.size ?? value?.length ?? 0) > 1048576) {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        }
        return put.call(this, value, key);
      };
    });
    await page.goto(base + '#frost-days');
    await waitUntilWaiting(page, 'frost-days', 1);
    await folderRead(page);
    for (const full of ['estimate', 'put']) {
      await page.evaluate(() => {
        window.storageFull.estimate = false;
      });
      if (full === 'estimate') await page.evaluate(() => {
        window.storageFull.estimate = true;
      });
      await page.evaluate(() => {
        document.getElementById('status').textContent = '';
      });
      await choose(page, three);
      await page.waitForFunction(() => /harom-mega\.txt/.test(document.getElementById('status').textContent),
        patience);
      const said = await statusLine(page);
      if (!said.includes('Nem került a mappába') || !said.includes('nincs elég hely')) {
        fail(`a file that does not fit (${full}): the status line says`, '  ' + said);
      }
      // The refusal is said once the page has decided: the list is as it stays.
      if (await fileListed(page, 'harom-mega.txt') !== null) fail(`a file that was not kept is listed (${full})`);
      await page.$eval('#choose', (input) => {
        input.value = '';
      });
    }
  });

  // A folder kept by the page before the index (files as Uint8Arrays) is listed, opens, runs.
  if (origin === 'http') {
    const context = await browser.createBrowserContext();
    try {
      // A page of the site's origin that is not the page: a text file of the site.
      await check(context, base.replace('index.html', 'xterm.LICENSE.txt'), `a folder kept by the older page (${origin})`,
        async (page) => {
          await page.evaluate((name) => new Promise((resolve, reject) => {
            const request = indexedDB.open(name, 1);
            request.onupgradeneeded = () => {
              request.result.createObjectStore('files');
              request.result.createObjectStore('settings');
            };
            request.onsuccess = () => {
              const transaction = request.result.transaction(['files', 'settings'], 'readwrite');
              transaction.objectStore('files').put(new TextEncoder().encode('2\n-4\n-0.5\n'), 'regi.txt');
              transaction.objectStore('settings').put(true, 'examples');
              transaction.oncomplete = () => {
                request.result.close();
                resolve();
              };
              transaction.onerror = () => reject(transaction.error);
            };
            request.onerror = () => reject(request.error);
          }), storageName);
          await page.goto(base + '#frost-days');
          await waitUntilWaiting(page, 'frost-days', 1);
          await untilListed(page, 'regi.txt', { size: '(10 bájt)' });
          await page.click('button[aria-label="Megnyitás: regi.txt"]');
          await page.waitForFunction(() => document.getElementById('editor-text').value === '2\n-4\n-0.5\n',
            { timeout: 5000 }).catch(() => fail('the older file opened as something else'));
          await answer(page, 'frost-days', ['f\n', 'regi.txt\n']);
          const missing = await screenEndsWith(page, 'frost-days', 'homerseklet: -0.5 fok.\nFuttassam ujra (I/N)?');
          if (missing !== null) fail('the older file did not run', '  ' + missing.slice(-200));
        }, { watchConsole: false });  // the text file's page asks for a favicon that is not there
    } finally {
      await context.close();
    }
  }

  // A file of over 100 MB asks first; refused, it is not added.
  const huge = path.join(scratch, 'szaz-mega.txt');
  fs.closeSync(fs.openSync(huge, 'w'));
  fs.truncateSync(huge, 101 * 1048576);
  await check(browser, base + '#frost-days', `a file of over 100 MB (${origin})`, async (page, answers, asked) => {
    await waitUntilWaiting(page, 'frost-days', 1);
    await folderRead(page);
    answers.push(false);
    await choose(page, huge);
    // The page asks at once; once the answer is taken the chooser is emptied for the next file.
    await until(() => asked.length > 0, 'the question').catch(() => {});
    await page.waitForFunction(() => document.getElementById('choose').value === '', patience);
    if (asked.length === 0) fail('a file of 101 MB was added without a question');
    else if (!asked[0].includes('szaz-mega.txt') || !asked[0].includes('MB')) fail('the question', '  ' + asked[0]);
    if (await fileListed(page, 'szaz-mega.txt') !== null) fail('a file refused was added');
  });
  fs.rmSync(huge);
}

// ---- Two tabs -----------------------------------------------------------------------------

async function runTabs(browser, base, origin) {
  const what = `two tabs of one folder (${origin})`;
  const failuresBefore = failed();
  const name = `ket-lap-${origin}.txt`;
  const [a, b] = [await open(browser, what + ', tab A'), await open(browser, what + ', tab B')];
  const answersOf = new Map();
  for (const page of [a, b]) {
    const answers = [];
    const asked = [];
    answersOf.set(page, { answers, asked });
    answerDialogs(page, what, answers, asked);
  }
  try {
    // Each tab is brought to the front before it is used, as a user switches to it.
    await a.goto(base + '#frost-days');
    await waitUntilWaiting(a, 'frost-days', 1);
    await b.bringToFront();
    await b.goto(base + '#frost-days');
    await waitUntilWaiting(b, 'frost-days', 1);
    await folderRead(b);
    await a.bringToFront();
    // Saved in A: listed in B within a second, and a run there uses it.
    await writeInEditor(a, name, '2\n-3\n-1.5\n');
    await untilListed(a, name);
    await b.bringToFront();
    await untilListed(b, name, { size: '(10 bájt)' }, 1000).catch(() => fail('tab B does not list the file saved in tab A'));
    await answer(b, 'frost-days', ['f\n', name + '\n', 'n\n']);
    let missing = await screenEndsWith(b, 'frost-days', 'homerseklet: -1.5 fok.\nFuttassam ujra (I/N)? n\n' +
      '[A program véget ért, kilépési kód: 0]');
    if (missing !== null) fail('tab B runs the file saved in tab A', '  ' + missing.slice(-300));

    // Opened in both; changed and saved in A; B's save asks first, and refused keeps B's text.
    await b.click(`button[aria-label="Megnyitás: ${name}"]`);
    await b.waitForFunction(() => document.getElementById('editor-text').value !== '');
    await a.bringToFront();
    await a.click(`button[aria-label="Megnyitás: ${name}"]`);
    // A's editor holds the file already, as saved there: opened again, it says nothing of the save.
    await a.waitForFunction(() => document.getElementById('editor-status').textContent === '');
    await a.$eval('#editor-text', (area) => {
      area.value = '1\n-4\n';
    });
    await a.click('#editor-save');
    await untilListed(a, name, { size: '(5 bájt)' });
    await b.bringToFront();
    await untilListed(b, name, { size: '(5 bájt)' }, 1000).catch(() => fail('tab B does not see the change in tab A'));
    await b.$eval('#editor-text', (area) => {
      area.value = '1\n-19\n';
    });
    answersOf.get(b).answers.push(false);
    await b.click('#editor-save');
    await b.waitForFunction(() => /nincs mentve/.test(document.getElementById('editor-status').textContent),
      patience).catch(() => {});
    const askedB = answersOf.get(b).asked;
    if (askedB.length !== 1 || !askedB[0].includes('megváltoztatták')) {
      fail('saving over a change made in another tab asked', '  ' + JSON.stringify(askedB));
    }
    if (await fileListed(b, name) !== name + ' (5 bájt)') fail('the refused save changed the file: ' + await fileListed(b, name));
    if (await b.$eval('#editor-text', (area) => area.value) !== '1\n-19\n') fail('the refused save lost the editor\'s text');
    // Asked again and accepted, B's text is saved, and A sees it.
    answersOf.get(b).answers.push(true);
    await b.click('#editor-save');
    await untilListed(b, name, { size: '(6 bájt)' });
    await a.bringToFront();
    await untilListed(a, name, { size: '(6 bájt)' }, 1000);
    await answer(a, 'frost-days', ['f\n', name + '\n', 'n\n']);
    missing = await screenEndsWith(a, 'frost-days', 'homerseklet: -19 fok.\nFuttassam ujra (I/N)? n\n' +
      '[A program véget ért, kilépési kód: 0]');
    if (missing !== null) fail('tab A runs the file as tab B saved it', '  ' + missing.slice(-300));

    // Deleted in A: gone in B, whose next run does not find it.
    answersOf.get(a).answers.push(true);
    await a.click(`button[aria-label="Törlés: ${name}"]`);
    await untilListed(a, name, { gone: true });
    await b.bringToFront();
    await untilListed(b, name, { gone: true }, 1000).catch(() => fail('tab B still lists the file deleted in A'));
    await runAgain(b, 'frost-days');
    await answer(b, 'frost-days', ['f\n', name + '\n']);
    missing = await screenEndsWith(b, 'frost-days', 'A megadott fajlt nem talalom!\n' +
      '[A program véget ért, kilépési kód: 1]');
    if (missing !== null) fail('tab B runs the file deleted in A', '  ' + missing.slice(-300));
    if (failed() === failuresBefore) console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
    await a.screenshot({ path: path.join(out, `failed-tabs-a-${origin}.png`) }).catch(() => {});
    await b.screenshot({ path: path.join(out, `failed-tabs-b-${origin}.png`) }).catch(() => {});
  } finally {
    await a.close();
    await b.close();
  }
}

// ---- A host that refuses WebAssembly ------------------------------------------------------

// The contrast of two CSS colours "rgb(r, g, b)", as WCAG counts it.
function contrast(one, two) {
  const luminance = (color) => {
    const [r, g, b] = color.match(/\d+(\.\d+)?/g).slice(0, 3).map((value) => {
      const c = Number(value) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(one), luminance(two)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

async function runStrictHost(browser) {
  const server = await serve(site, { 'Content-Security-Policy': "default-src 'self'" });
  const base = `http://127.0.0.1:${server.address().port}/index.html`;
  try {
    for (const viewport of [desktop, phone]) {
      const size = viewport === phone ? 'phone' : 'desktop';
      // The policy refuses what it refuses, in the console: that is the host's doing.
      await check(browser, base + '#frost-days', `a host that refuses WebAssembly (${size})`, async (page) => {
        // The page has given its word, on the terminal and in the note.
        await page.waitForFunction(() => window.pageState &&
          window.pageState.state('frost-days') !== 'starting' &&
          /\]$/.test(window.pageState.text('frost-days')), patience);
        const note = await page.evaluate(() => {
          const element = document.getElementById('host-note');
          if (!element || element.hidden) return null;
          const style = getComputedStyle(element);
          const box = element.getBoundingClientRect();
          // The first sentence, in bold: where it is on the screen at load.
          const first = element.querySelector('strong').getBoundingClientRect();
          return { text: element.textContent.replace(/\s+/g, ' '), color: style.color,
            background: style.backgroundColor, width: box.width, height: box.height,
            top: box.top, first: [first.top, first.bottom] };
        });
        if (note === null) fail('no word that this host does not let the programs run');
        else {
          if (!/nem futhatnak/.test(note.text) || !note.text.includes("'wasm-unsafe-eval'") ||
            !note.text.includes('OLVASSEL.txt')) {
            fail('the note says', '  ' + note.text);
          }
          if (contrast(note.color, note.background) < 4.5 || note.width < 100 || note.height < 20) {
            fail('the note is not readable', '  ' + JSON.stringify(note));
          }
          if (note.first[0] < 0 || note.first[1] > viewport.height) {
            fail('the note\'s first sentence is out of view at load: ' + note.first.join(' to '));
          }
        }
        const screen = await screenText(page, 'frost-days');
        const said = await statusLine(page);
        for (const text of [screen, said]) {
          if (/leállt|CompileError|unsafe-eval'/.test(text)) fail('the page says', '  ' + text);
        }
        if (!/nem indítható/.test(screen)) fail('the terminal says', '  ' + screen);
        const rows = await page.$eval('#terminal-frost-days .xterm-rows', (element) =>
          [getComputedStyle(element).color, getComputedStyle(element.closest('.console')).backgroundColor]);
        if (contrast(rows[0], rows[1]) < 4.5) fail('the terminal\'s text is unreadable', '  ' + rows.join(' on '));
        await page.screenshot({ path: path.join(out, `strict-host-${size}.png`) });
      }, { viewport, watchConsole: false });
    }
  } finally {
    server.close();
  }
}

// ---- Every student: screen reader, keyboard, touch ----------------------------------------

// Whether the focus comes to the terminal of `program` (the page may move it a task later).
async function focusInTerminal(page, program) {
  return page.waitForFunction((name) => !!document.activeElement.closest('#terminal-' + name),
    patience, program).then(() => true, () => false);
}

async function runStudent(browser, base, origin, scratch) {
  // A first visit (a browser that has never seen the page): the terminal's text is there for a
  // screen reader at once, blank rows left out; the mode turned off is remembered.
  const context = await browser.createBrowserContext();
  try {
    await check(context, base + '#frost-days', `a screen reader on a first visit (${origin})`, async (page, answers) => {
      await waitUntilWaiting(page, 'frost-days', 1);
      // What a screen reader is given to read: the nodes of the page's accessibility tree.
      // Each item of a list or paragraph of a log that a screen reader reads, by its text.
      const read = async (selector) => {
        const root = await page.$(selector);
        const snapshot = root && await page.accessibility.snapshot({ root, interestingOnly: false });
        const textOf = (node) => (node.role === 'StaticText' ? node.name ?? '' : '') +
          (node.children || []).map(textOf).join('');
        const items = [];
        const walk = (node) => {
          if (['listitem', 'paragraph'].includes(node.role)) items.push(textOf(node));
          else for (const child of node.children || []) walk(child);
        };
        if (snapshot) walk(snapshot);
        return items;
      };
      const prompt = 'ADATOK BEOLVASASA\nFajlbol [F]\nBillentyurol [B]';
      await page.waitForFunction((text) => Array.from(document.querySelectorAll('[role="log"]'))
        .some((log) => log.textContent.includes(text)), { timeout: 5000 }, 'Billentyurol [B]')
        .catch(() => {});
      const spoken = await page.$$eval('[role="log"]', (logs) => logs.map((log) => log.textContent).join('\n'));
      if (!spoken.includes(prompt)) fail('a screen reader is not given the program\'s text', '  ' + JSON.stringify(spoken));
      // Lines typed and answered are read too, blank ones not.
      await answer(page, 'frost-days', ['b\n']);
      await page.waitForFunction(() => document.querySelector('[role="log"]')?.textContent.includes('Napok szama'),
        { timeout: 5000 }).catch(() => fail('the next prompt is not read'));
      const items = await read('[role="log"]');
      if (items.length === 0 || items.some((text) => text.trim() === '')) {
        fail('blank lines are read', '  ' + JSON.stringify(items));
      }
      // The screen-reader mode: its rows are read, blank ones not; it stays on over a reload,
      // and off once turned off.
      await page.click('#screen-reader');
      await page.waitForFunction(() => Array.from(document.querySelectorAll(
        '#terminal-frost-days .xterm-accessibility-tree > *')).some((row) =>
        row.textContent.includes('Billentyurol [B]')), patience).catch(() => {});
      const rows = await read('#terminal-frost-days .xterm-accessibility-tree');
      const blank = rows.filter((name) => name.trim() === '');
      if (!rows.includes('Billentyurol [B]') || blank.length > 0) {
        fail(`the screen-reader mode reads ${rows.length} rows, ${blank.length} of them blank`,
          '  ' + JSON.stringify(rows));
      }
      // The run answered goes with the reload: yes to the page's question.
      answers.push(true);
      for (const on of [true, false]) {
        if (!on) await page.click('#screen-reader');
        await settingStored(page, 'screenReader', on);
        await page.reload();
        await waitUntilWaiting(page, 'frost-days', 1);
        await folderRead(page);
        const state = await page.evaluate(() => [document.getElementById('screen-reader').checked,
          !!document.querySelector('#terminal-frost-days .xterm-accessibility-tree')]);
        if (state[0] !== on || state[1] !== on) fail(`the mode turned ${on ? 'on' : 'off'} is after a reload`, '  ' + state);
      }
    });
  } finally {
    await context.close();
  }

  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const received = await downloadsInto(browser, downloads);
  for (const [viewport, size] of [[desktop, 'desktop'], [phone, 'phone']]) {
    // After each of the buttons above the terminal the focus is back in the terminal.
    await check(browser, base + '#prime-test', `the focus after the program's buttons (${size}, ${origin})`,
      async (page) => {
        await waitUntilWaiting(page, 'prime-test', 1);
        for (const button of ['#save-run', '#copy-run', '#stop', '#restart']) {
          if (button === '#copy-run') await page.waitForFunction(() => /átadva a böngészőnek/.test(document.getElementById('status').textContent));
          if (viewport === phone) await page.tap(button);
          else {
            await page.focus(button);
            await page.keyboard.press('Enter');
          }
          if (button === '#copy-run') {
            await page.waitForFunction(() => /vágólapra került|nem engedte a másolást/.test(document.getElementById('status').textContent),
              patience);
          }
          if (!await focusInTerminal(page, 'prime-test')) {
            fail(`after ${button} the focus is on`, '  ' + await page.evaluate(() => document.activeElement.outerHTML.slice(0, 120)));
          }
        }
      }, { viewport });

    // After "Fájl mentése" the word is beside the editor, in view, with the way back.
    await check(browser, base + '#frost-days', `the editor's save and the way back (${size}, ${origin})`,
      async (page) => {
        await waitUntilWaiting(page, 'frost-days', 1);
        await writeInEditor(page, `vissza-${size}.txt`, '1\n-2\n');
        await page.waitForFunction(() => /elmentve/.test(document.getElementById('editor-status')?.textContent ?? ''),
          { timeout: 10000 });
        const seen = await page.evaluate(() => {
          const word = document.getElementById('editor-status').getBoundingClientRect();
          const back = document.getElementById('editor-back');
          const box = back.getBoundingClientRect();
          const inView = (rect) => rect.top >= -1 && rect.bottom <= window.innerHeight + 1 && rect.height > 0;
          return { word: inView(word), back: !back.hidden && inView(box),
            inEditor: !!document.getElementById('editor-status').closest('#editor') };
        });
        if (!seen.word || !seen.back || !seen.inEditor) fail('the save\'s word and the way back', '  ' + JSON.stringify(seen));
        if (viewport === phone) await page.tap('#editor-back');
        else {
          await page.focus('#editor-back');
          await page.keyboard.press('Enter');
        }
        if (!await focusInTerminal(page, 'frost-days')) fail('the way back does not lead to the terminal');
        await answer(page, 'frost-days', ['f\n', `vissza-${size}.txt\n`]);
        const missing = await screenEndsWith(page, 'frost-days', 'homerseklet: -2 fok.\nFuttassam ujra (I/N)?');
        if (missing !== null) fail('the run after the way back', '  ' + missing.slice(-200));
      }, { viewport });
  }
  await received.close();

  // Every control is at least 44 by 44 CSS pixels on a touch screen, the checkbox by its label.
  await check(browser, base + '#frost-days', `touch targets (${origin})`, async (page) => {
    await waitUntilWaiting(page, 'frost-days', 1);
    await folderRead(page);
    await page.click('#new-file');
    const small = await page.evaluate(() => {
      const found = [];
      for (const element of document.querySelectorAll('button, a[href], input, textarea, select')) {
        if (element.type === 'file' || element.closest('[hidden]')) continue;
        // The checkbox is tapped by its label, the terminal anywhere in its frame.
        const target = element.type === 'checkbox' ? element.closest('label') || element
          : element.closest('.console') || element;
        const box = target.getBoundingClientRect();
        if (box.width === 0 && box.height === 0) continue;
        if (box.width < 44 || box.height < 44) {
          found.push(`${element.id || element.getAttribute('aria-label') || element.textContent.trim().slice(0, 30)}: ` +
            `${Math.round(box.width)}x${Math.round(box.height)}`);
        }
      }
      return found;
    });
    if (small.length > 0) fail('touch targets smaller than 44x44', '  ' + small.join('\n  '));
  }, { viewport: phone });
}

(async () => {
  const scratch = begin(out, 'page-folder-');
  const server = await serve(site);
  const browser = await launchChromium(puppeteer, scratch);
  try {
    const origins = {
      file: 'file://' + path.join(site, 'index.html'),
      http: `http://127.0.0.1:${server.address().port}/index.html`,
    };
    if (!group || group === 'host') await runStrictHost(browser);
    for (const [origin, base] of Object.entries(origins)) {
      if (!group || group === 'big') await runBigFiles(browser, base, origin, scratch);
      if (!group || group === 'tabs') await runTabs(browser, base, origin);
      if (!group || group === 'student') await runStudent(browser, base, origin, scratch);
    }
  } finally {
    await closeAll({ browser, server, folder: scratch });
  }
  finish();
})();

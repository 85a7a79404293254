// What the page's tests share: the count of failed checks, each reported as it is found ("ok   "
// or "FAIL " and what was checked), a page that fails the test on any error it shows and whose
// state they read, and the start and the end of a run.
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

// The page's state, which the tests and the page's benchmark read in the page itself: a script
// that the browser's debugging protocol puts into every document that `page` opens, before the
// page's own scripts run (as axe is put into it), gives it window.pageState. That reads the
// object that the page's wiring exposes, `exercisePage` (web/page.js), and the Sessions it gives
// (web/session.js): their `state`, terminal and documented events. It listens for the page's
// 'session' events from the start of the page (DOMContentLoaded, before the page starts), and
// for each session's 'state' events from its opening on. Nothing of it is in the site. The
// page is also left without a save dialogue (below).
//   state(program)     'none' before the program is opened, then the session's state
//   waits(program)     how many times the program has waited for input ('state' events that
//                      enter 'reading')
//   text(program)      the terminal's text, line by line, rows wrapped at its width joined,
//                      without the blanks at the ends of the lines
//   lastLine(program)  the line that the cursor is on, without the blanks at its end
//   pending(program)   how many bytes of output are on their way to the terminal
//   selected(program)  whether text is selected on its terminal
async function readState(page) {
  await page.evaluateOnNewDocument(() => {
    /* global exercisePage */
    const waits = new Map();  // program -> its waits for input so far
    document.addEventListener('DOMContentLoaded', () => {
      if (typeof exercisePage === 'undefined') return;
      exercisePage.addEventListener('session', ({ detail: session }) => {
        waits.set(session.program, 0);
        session.addEventListener('state', () => {
          if (session.state === 'reading') {
            waits.set(session.program, waits.get(session.program) + 1);
          }
        });
      });
    });
    const session = (program) =>
      (typeof exercisePage === 'undefined' ? undefined : exercisePage.session(program));
    const trimmed = (line) => line.translateToString(true).replace(/ +$/, '');
    window.pageState = {
      state: (program) => session(program)?.state ?? 'none',
      waits: (program) => waits.get(program) ?? 0,
      text: (program) => {
        if (!session(program)) return '';
        const buffer = session(program).term.buffer.active;
        const rows = [];
        for (let y = 0; y < buffer.length; ++y) {
          const line = buffer.getLine(y);
          const next = buffer.getLine(y + 1);
          const row = line.translateToString(!(next && next.isWrapped));
          if (line.isWrapped && rows.length > 0) rows[rows.length - 1] += row;
          else rows.push(row);
        }
        // A blank that Backspace left behind is no text.
        for (let i = 0; i < rows.length; ++i) rows[i] = rows[i].replace(/ +$/, '');
        while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
        return rows.join('\n');
      },
      lastLine: (program) => {
        if (!session(program)) return '';
        const buffer = session(program).term.buffer.active;
        const line = buffer.getLine(buffer.baseY + buffer.cursorY);
        return line ? trimmed(line) : '';
      },
      pending: (program) => session(program)?.outputWaiting ?? 0,
      selected: (program) => !!session(program)?.term.hasSelection(),
    };
  });
  // The browsers of most students (on phones, Firefox, Safari) give the page no save dialogue
  // of its own, and headless Chromium's closes at once: the page is tried without one, unless a
  // check gives it one.
  await page.evaluateOnNewDocument(() => {
    delete window.showSaveFilePicker;
  });
  return page;
}

// A new page of `browser` in `viewport`, watched for errors, whose state the tests read.
async function open(browser, what, viewport = { width: 1000, height: 900 }) {
  const page = await browser.newPage();
  await readState(page);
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

// The programs of the site in SITE_DIR, in the order of its menu: the build's list, as the build
// wrote it into the site's programs.js.
function programsOf(site) {
  const source = fs.readFileSync(path.join(site, 'programs.js'), 'utf8');
  return Object.keys(JSON.parse(source.slice(source.indexOf('{'), source.lastIndexOf('}') + 1)));
}

// ---- Reading and waiting for the page, as the tests do it --------------------------------

// How long a check waits for the page, and how often it looks.
const patience = { timeout: 30000, polling: 50 };

// The two sizes the page is tried at: a desktop window and a phone held upright, by touch.
const desktop = { width: 1000, height: 900 };
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// What the page shows of itself, and what a program's terminal shows.
const statusLine = (page) => page.$eval('#status', (element) => element.textContent);

const screenText = (page, program) =>
  page.evaluate((name) => window.pageState.text(name), program);

const waits = (page, program) =>
  page.evaluate((name) => window.pageState.waits(name), program);

// Until `program` waits for input for the `count`-th time.
async function waitUntilWaiting(page, program, count) {
  await page.waitForFunction((name, n) => window.pageState.waits(name) >= n &&
    window.pageState.state(name) === 'reading', patience, program, count);
}

// Chooses `program` by its link, and waits until its terminal is shown and has the focus: the
// page moves the focus once the address has changed, a task after the click, and keys pressed
// before that go to the link.
async function switchTo(page, program) {
  await page.click(`a[data-program="${program}"]`);
  await page.waitForFunction((name) => {
    const terminal = document.getElementById('terminal-' + name);
    return terminal && !terminal.hidden && terminal.contains(document.activeElement);
  }, patience, program);
}

// Until `condition()`, a test of the test's own state, holds; an error saying `what` if it
// never does.
async function until(condition, what) {
  const deadline = Date.now() + patience.timeout;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error('waited in vain for ' + what);
    await new Promise((resolve) => setTimeout(resolve, patience.polling));
  }
}

// The name of the page's storage (IndexedDB), which the tests read behind the page's back.
const storageName = 'adatfeldolgozasi-gyakorlatok';

// Until the page's storage holds `value` as its setting `key`: a reload before that may still
// find the one before.
async function settingStored(page, key, value) {
  await page.waitForFunction((name, wanted, expected) => new Promise((resolve) => {
    const request = indexedDB.open(name);
    request.onerror = () => resolve(false);
    request.onsuccess = () => {
      const database = request.result;
      const finish = (result) => {
        database.close();
        resolve(result);
      };
      try {
        const read = database.transaction('settings').objectStore('settings').get(wanted);
        read.onsuccess = () => finish(read.result === expected);
        read.onerror = () => finish(false);
      } catch {
        finish(false);
      }
    };
  }), patience, storageName, key, value);
}

// The browser's downloads into `folder`, as its debugging protocol tells of them: each is
// stored under its own id and counts once the browser says it has completed (a file that is
// still being written, or one that the browser has given up, never does).
//   next(pattern)  the next completed download whose suggested name matches: [name, text];
//                  throws if the browser cancels it
//   close()        stops listening
async function downloadsInto(browser, folder) {
  const cdp = await browser.target().createCDPSession();
  const names = new Map();  // the download's id -> its suggested name
  const ended = [];  // [name, id, state] of each download that has ended, not yet taken
  cdp.on('Browser.downloadWillBegin', (event) => names.set(event.guid, event.suggestedFilename));
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'inProgress') ended.push([names.get(event.guid), event.guid, event.state]);
  });
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: folder,
    eventsEnabled: true });
  return {
    next: async (pattern) => {
      const found = () => ended.findIndex(([name]) => pattern.test(name));
      await until(() => found() >= 0, 'a download named as ' + pattern);
      const [[name, id, state]] = ended.splice(found(), 1);
      if (state !== 'completed') throw new Error(`the download of ${name} was ${state}`);
      return [name, fs.readFileSync(path.join(folder, id), 'utf8')];
    },
    close: () => cdp.detach(),
  };
}

// Until the screen ends with `end`; the screen if it never does, null if it does.
async function screenEndsWith(page, program, end) {
  await page.waitForFunction((name, tail) => window.pageState.text(name).endsWith(tail),
    patience, program, end).catch(() => {});
  const text = await screenText(page, program);
  return text.endsWith(end) ? null : text;
}

// The file list's row of `name`, as it reads ("name (size)"), or null.
async function fileListed(page, name) {
  return page.$eval('#files', (list, wanted) => {
    const row = Array.from(list.querySelectorAll('.file-name'))
      .find((each) => each.textContent.startsWith(wanted + ' ('));
    return row ? row.textContent : null;
  }, name);
}

module.exports = {
  fail, failed, watch, readState, open, begin, programsOf, closeAll, finish, patience, desktop,
  phone, statusLine, screenText, waits, waitUntilWaiting, switchTo, until, storageName,
  settingStored, downloadsInto, screenEndsWith, fileListed,
};

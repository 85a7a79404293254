// The page in a real browser: headless Chromium driven by puppeteer-core, the site opened from
// disk (file://) and from a static server on 127.0.0.1. Each case of cases.json is typed key by
// key, each line once the program waits for it, and the terminal's text (its rows, as the screen
// shows them) is compared with the Linux programs' screen. Then switching programs, the keyboard
// and the screen-reader mode; the faults once found on the page; a lesson on a phone by touch
// and on a desktop by keyboard (a data file written, runs, the stop button, the run saved and
// copied, the folder kept over a reload). Screenshots are saved in OUT_DIR.
//
//   node browser.js SITE_DIR OUT_DIR      (puppeteer-core found through NODE_PATH)
//   CHROMIUM=/usr/bin/chromium by default; CASES=name,name narrows the cases (a
//   program's name: its cases; page: the checks of switching, keyboard and screen reader;
//   faults: the faults; lesson: the lesson, a small screen and a long run saved).
//   The checks of one origin share the browser's storage, so the page's folder, as a user's
//   would, holds what the checks before left there.
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');
const { serve } = require('./server');
const {
  fail, failed, open: openPage, begin, closeAll, finish, patience, desktop, phone, statusLine,
  screenText, waits, waitUntilWaiting, switchTo, downloadsInto, screenEndsWith, fileListed,
} = require('./check');

const [site, out] = process.argv.slice(2).map((dir) => dir && path.resolve(dir));
if (!out) {
  console.error('usage: node browser.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const table = JSON.parse(fs.readFileSync(path.join(__dirname, 'cases.json'), 'utf8'));
const only = process.env.CASES ? process.env.CASES.split(',') : null;
const cases = table.cases.filter((each) => !only || only.includes(each.name) ||
  only.includes(each.program));

// The first line where two texts differ, with both lines.
function difference(expected, actual) {
  const a = expected.split('\n');
  const b = actual.split('\n');
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) {
      return `  line ${i + 1}\n  expected: ${JSON.stringify(a[i])}\n  on screen: ${JSON.stringify(b[i])}`;
    }
  }
  return '';
}

// A page at `url` that fails the test on any uncaught error or error message in its console.
async function open(browser, url, what, viewport) {
  const page = await openPage(browser, what, viewport);
  await page.goto(url);
  return page;
}



// Until the program has ended and the page's notice of it is on the screen: the state changes
// at once, the screen once the terminal has drawn what came before.
async function waitUntilEnded(page, program) {
  await page.waitForFunction((name) => window.pageState.state(name) === 'ended' &&
    /\n\[A program véget ért, kilépési kód: \d+\]$/.test('\n' + window.pageState.text(name)),
  patience, program);
}

// Types each of `answers` once the program waits for it: the first at its `first`th wait.
async function answer(page, program, first, answers) {
  for (const [i, text] of answers.entries()) {
    await waitUntilWaiting(page, program, first + i);
    await type(page, text);
  }
}

// Types a step key by key: \b is Backspace, \u0004 is Ctrl+D.
async function type(page, step) {
  if (step === 'eof-button') {
    await page.click('#eof');
    return;
  }
  for (const key of step) {
    if (key === '\n') await page.keyboard.press('Enter');
    else if (key === '\b') await page.keyboard.press('Backspace');
    else if (key === '\u0004') {
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyD');
      await page.keyboard.up('Control');
    } else await page.keyboard.type(key);
  }
}

async function paste(page, program, text) {
  await page.evaluate((name, data) => {
    const transfer = new DataTransfer();
    transfer.setData('text/plain', data);
    document.querySelector('#terminal-' + name + ' textarea').dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
  }, program, text);
}

async function drop(page, files) {
  await page.evaluate((entries) => {
    const transfer = new DataTransfer();
    for (const [name, text] of entries) transfer.items.add(new File([text], name));
    for (const kind of ['dragenter', 'dragover', 'drop']) {
      document.body.dispatchEvent(new DragEvent(kind, { dataTransfer: transfer, bubbles: true,
        cancelable: true }));
    }
  }, Object.entries(files));
}

async function upload(page, files, folder) {
  const paths = [];
  for (const [name, text] of Object.entries(files)) {
    paths.push(path.join(folder, name));
    fs.writeFileSync(paths[paths.length - 1], text);
  }
  const chooser = await page.$('#choose');
  await chooser.uploadFile(...paths);
}

async function filesArrived(page, names) {
  await page.waitForFunction((list) => {
    const shown = document.getElementById('files').textContent;
    return list.every((name) => shown.includes(name + ' ('));
  }, patience, names);
}

async function runCase(browser, base, origin, each, folder) {
  const what = `${each.name} (${origin})`;
  const page = await open(browser, base + '#' + each.program, what);
  try {
    const program = each.program;
    await waitUntilWaiting(page, program, 1);
    if (each.upload) {
      await upload(page, each.upload, folder);
      await filesArrived(page, Object.keys(each.upload));
    }
    if (each.drop) {
      await drop(page, each.drop);
      await filesArrived(page, Object.keys(each.drop));
    }
    for (const [index, run] of each.runs.entries()) {
      // The count of waits for input before the run's first step.
      let first = 1;
      if (index > 0) {
        await waitUntilEnded(page, program);
        first = (await waits(page, program)) + 1;
        if (run.restart === 'enter') await page.keyboard.press('Enter');
        else await page.click('#restart');
      }
      if (run.paste) {
        await waitUntilWaiting(page, program, first);
        await paste(page, program, run.steps.join(''));
        continue;
      }
      await answer(page, program, first, run.steps);
    }
    await waitUntilEnded(page, program);
    // The screen catches up with the terminal's last writes.
    let screen = '';
    const deadline = Date.now() + patience.timeout;
    while (Date.now() < deadline) {
      screen = await page.evaluate((name) => window.pageState.text(name), program);
      if (screen === each.screen) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (screen === each.screen) console.log('ok   ' + what);
    else {
      const pending = await page.evaluate((name) => window.pageState.pending(name), program);
      fail(what + ': the screen differs from the Linux program\'s',
        difference(each.screen, screen) + '\n  output on its way: ' + JSON.stringify(pending));
    }
    if (each.name === program + '-keyboard') {
      await page.screenshot({ path: path.join(out, `screenshot-${program}-${origin}.png`) });
    }
  } catch (error) {
    fail(what, '  ' + error.message);
    await page.screenshot({ path: path.join(out, `failed-${each.name}-${origin}.png`) });
  } finally {
    await page.close();
  }
}

// Each program keeps its terminal while another is chosen; Tab leaves the terminal; the
// screen-reader mode turns on; Ctrl+C stops a program.
async function runPageChecks(browser, base, origin) {
  const what = `switching, keyboard, screen reader and Ctrl+C (${origin})`;
  const failuresBefore = failed();
  const page = await open(browser, base + '#frost-days', what);
  try {
    await waitUntilWaiting(page, 'frost-days', 1);
    await type(page, 'b\n');
    await waitUntilWaiting(page, 'frost-days', 2);
    await page.waitForFunction(() => window.pageState.text('frost-days').endsWith(
      'Napok szama (1-365):'), patience);
    const before = await page.evaluate(() => window.pageState.text('frost-days'));
    await switchTo(page, 'prime-test');
    await waitUntilWaiting(page, 'prime-test', 1);
    const hash = await page.evaluate(() => location.hash);
    if (hash !== '#prime-test') fail(what + ': the address names ' + hash);
    await switchTo(page, 'frost-days');
    const after = await page.evaluate(() => window.pageState.text('frost-days'));
    if (after !== before) fail(what + ': frost-days lost its terminal', difference(before, after));
    // The chosen program's terminal has the focus; Tab moves on to the page.
    const focused = () => page.evaluate(() => document.activeElement.closest('.console')?.id ?? document.activeElement.tagName);
    if (await focused() !== 'terminal-frost-days') fail(what + ': the terminal has no focus');
    // Tab leaves it for the next control, the example's button of the explanation beside it,
    // and Shift+Tab comes back.
    await page.keyboard.press('Tab');
    const next = await page.evaluate(() => document.activeElement.matches(
      '.program-about[data-program="frost-days"] [data-example]') ? 'the example' :
      document.activeElement.closest('.console')?.id ?? document.activeElement.outerHTML);
    if (next !== 'the example') fail(what + ': Tab from the terminal goes to ' + next);
    await chord(page, ['Shift', 'Tab']);
    if (await focused() !== 'terminal-frost-days') fail(what + ': Shift+Tab goes to ' + await focused());
    await page.keyboard.press('Tab');
    await page.click('#screen-reader');
    await page.waitForSelector('#terminal-frost-days .xterm-accessibility-tree', { timeout: 5000 });
    // Typing goes on where it stopped.
    await page.click('#terminal-frost-days');
    await answer(page, 'frost-days', 2, ['1\n', '-2\n', 'n\n']);
    await waitUntilEnded(page, 'frost-days');
    // The screen catches up with the terminal's last writes.
    const ending = 'homerseklet: -2 fok.\nFuttassam ujra (I/N)? n\n[A program véget ért, kilépési kód: 0]';
    await page.waitForFunction((end) => window.pageState.text('frost-days').endsWith(end),
      patience, ending).catch(() => {});
    const text = await page.evaluate(() => window.pageState.text('frost-days'));
    if (!text.endsWith(ending)) fail(what + ': the run did not go on', text);
    // Ctrl+C stops a program that waits.
    await switchTo(page, 'prime-test');
    await waitUntilWaiting(page, 'prime-test', 1);
    await type(page, '12');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await waitUntilEnded(page, 'prime-test');
    await page.waitForFunction(() => window.pageState.text('prime-test').endsWith(
      'Szam: 12^C\n[A program véget ért, kilépési kód: 130]'), patience);
    if (failed() === failuresBefore) console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
  } finally {
    await page.close();
  }
}

// ---- Faults found on the page, each checked as a user meets it ----------------------------



async function restart(page, program) {
  const count = await waits(page, program);
  await page.click('#restart');
  await waitUntilWaiting(page, program, count + 1);
}

async function chord(page, keys) {
  for (const key of keys) await page.keyboard.down(key);
  for (const key of [...keys].reverse()) await page.keyboard.up(key);
}

// Answers each confirm() of the page with `answers` in turn (true: OK); none left: a failure.
function answerDialogs(page, what, answers) {
  page.on('dialog', async (dialog) => {
    if (answers.length === 0) {
      fail(what + ': an unexpected question', '  ' + dialog.message());
      await dialog.dismiss();
    } else if (answers.shift()) await dialog.accept();
    else await dialog.dismiss();
  });
}

// Runs one check on a fresh page; a thrown error fails it with a screenshot.
async function check(browser, url, what, body, options = {}) {
  const failuresBefore = failed();
  const page = await open(browser, url, what, options.viewport);
  const answers = [];
  answerDialogs(page, what, answers);
  try {
    await body(page, answers);
    if (failed() === failuresBefore) console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
    await page.screenshot({ path: path.join(out, 'failed-' + what.replace(/\W+/g, '-') + '.png') });
  } finally {
    await page.close();
  }
}

async function runFaultChecks(browser, base, origin) {
  // A file dropped while the page is still opening its storage (held back here until the page
  // has had the drop a few tasks) waits for the storage, and is kept.
  await check(browser, 'about:blank', `a file dropped before the folder is read (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      const open = indexedDB.open.bind(indexedDB);
      indexedDB.open = (...args) => {
        const held = {};
        window.releaseStorage = () => {
          const request = open(...args);
          for (const kind of ['onupgradeneeded', 'onsuccess', 'onerror', 'onblocked']) {
            request[kind] = (event) => held[kind] && held[kind](event);
          }
          for (const field of ['result', 'error', 'transaction']) {
            Object.defineProperty(held, field, { get: () => request[field] });
          }
        };
        return held;
      };
    });
    await page.goto(base + '#race-ledger');
    await waitUntilWaiting(page, 'race-ledger', 1);
    await drop(page, { 'korai.txt': '2 1 -1\n' });
    await page.evaluate(() => new Promise((resolve) => setTimeout(() => setTimeout(resolve, 0), 0)));
    await page.evaluate(() => window.releaseStorage());
    await page.waitForFunction(() => /korai\.txt/.test(document.getElementById('status').textContent),
      patience).catch(() => {});
    const said = await statusLine(page);
    if (!said.startsWith('korai.txt: a programok mappájába került.')) fail('the file dropped early', '  ' + said);
    await filesArrived(page, ['korai.txt']);
  });

  // Hungarian quotes, as a phone's keyboard or AltGr gives them, are drawn as they are typed.
  await check(browser, base + '#race-ledger', `Hungarian quotes typed (${origin})`, async (page) => {
    await answer(page, 'race-ledger', 1, ['f\n']);
    await waitUntilWaiting(page, 'race-ledger', 2);
    for (const key of '„próba”') await page.keyboard.sendCharacter(key);
    const missing = await screenEndsWith(page, 'race-ledger', 'Fajlnev: „próba”');
    if (missing !== null) fail('the quotes typed are drawn as', '  ' + JSON.stringify(missing.split('\n').pop()));
  });

  // A reload while a run that has been answered goes on asks first; refused, the run goes on.
  // Before the first answer nothing is lost, and nothing is asked.
  await check(browser, base + '#frost-days', `a reload during a run (${origin})`, async (page, answers) => {
    await waitUntilWaiting(page, 'frost-days', 1);
    await page.reload();
    await answer(page, 'frost-days', 1, ['b\n']);
    await waitUntilWaiting(page, 'frost-days', 2);
    answers.push(false);
    await page.evaluate(() => location.reload());
    if (answers.length > 0) fail('a reload during a run did not ask');
    await answer(page, 'frost-days', 2, ['1\n']);
    const missing = await screenEndsWith(page, 'frost-days', 'Napok szama (1-365): 1\n1. napi homerseklet:');
    if (missing !== null) fail('the run after the reload refused', missing);
    answers.push(true);
    await page.reload();
    await waitUntilWaiting(page, 'frost-days', 1);
    if (answers.length > 0) fail('the second reload did not ask');
  });

  // A name with a blank is typed in quotes; a decomposed name opens under its composed form.
  await check(browser, base + '#race-ledger', `file names with a blank and decomposed (${origin})`,
    async (page) => {
      await waitUntilWaiting(page, 'race-ledger', 1);
      await drop(page, { 'munka hetek.txt': '3 10 -4 4\n' });
      await filesArrived(page, ['munka hetek.txt']);
      const said = await statusLine(page);
      if (!said.includes('idézőjelek között') || said.includes('nevezze át')) {
        fail('a blank in a name: the status line says', '  ' + said);
      }
      await answer(page, 'race-ledger', 1, ['f\n', '"munka hetek.txt"\n', 'i\n']);
      const decomposed = 'ho\u030bme\u0301rse\u0301klet.txt';
      await drop(page, { [decomposed]: '2 5 -1\n' });
      await filesArrived(page, ['hőmérséklet.txt']);
      await answer(page, 'race-ledger', 4, ['f\n', 'hőmérséklet.txt\n', 'n\n']);
      await waitUntilEnded(page, 'race-ledger');
      const text = await screenText(page, 'race-ledger');
      const found = text.split('Legjobb anyagi helyzetunk: 1. het;').length - 1;
      if (found !== 2) fail('a quoted or composed name did not open', text);
    });

  // The status line tells the state of the program shown.
  await check(browser, base + '#frost-days', `the status line follows the program shown (${origin})`,
    async (page) => {
      await answer(page, 'frost-days', 1, ['b\n', '1\n', '-2\n', 'n\n']);
      await waitUntilEnded(page, 'frost-days');
      const states = [];
      states.push(await statusLine(page));
      await switchTo(page, 'prime-test');
      await waitUntilWaiting(page, 'prime-test', 1);
      states.push(await statusLine(page));
      await switchTo(page, 'frost-days');
      states.push(await statusLine(page));
      const expected = [/^Fagyos napok: .*véget ért/, /^Prímszámteszt: a program fut/,
        /^Fagyos napok: .*véget ért/];
      if (!expected.every((pattern, i) => pattern.test(states[i]))) {
        fail('the status line after switching', '  ' + states.join('\n  '));
      }
    });

  // Ctrl+C with a selection copies it and the program goes on; without, it stops the program.
  // Ctrl+V, Ctrl+Shift+V and Shift+Insert paste.
  await check(browser, base + '#prime-test', `copy and paste keys (${origin})`, async (page) => {
    await waitUntilWaiting(page, 'prime-test', 1);
    const row = await (await page.$('#terminal-prime-test .xterm-rows > div')).boundingBox();
    await page.mouse.move(row.x + 2, row.y + row.height / 2);
    await page.mouse.down();
    await page.mouse.move(row.x + 200, row.y + row.height / 2, { steps: 5 });
    await page.mouse.up();
    await chord(page, ['Control', 'KeyC']);
    // The page clears the selection once the copy is made; a stop would have come before.
    await page.waitForFunction(() => !window.pageState.selected('prime-test'), patience);
    const state = await page.evaluate(() => window.pageState.state('prime-test'));
    if (state !== 'reading' || (await screenText(page, 'prime-test')).includes('^C')) {
      fail('Ctrl+C with a selection stopped the program', '  ' + state);
    }
    // What was copied, pasted where a user would see it: the editor.
    await page.click('#new-file');
    await page.focus('#editor-text');
    await chord(page, ['Control', 'KeyV']);
    const copied = await page.$eval('#editor-text', (area) => area.value);
    if (copied.trim() !== 'PRIMSZAMOK VIZSGALATA') fail('Ctrl+C copied', '  ' + JSON.stringify(copied));
    await page.click('#editor-close');
    for (const [index, keys] of [['Control', 'KeyV'], ['Control', 'Shift', 'KeyV'],
      ['Shift', 'Insert']].entries()) {
      const prime = [97, 101, 103][index];
      if (index > 0) await restart(page, 'prime-test');
      await page.evaluate((text) => navigator.clipboard.writeText(text), prime + '\n');
      await page.focus('#terminal-prime-test textarea');
      await chord(page, keys);
      const missing = await screenEndsWith(page, 'prime-test',
        `A(z) ${prime} primszam.\n[A program véget ért, kilépési kód: 0]`);
      if (missing !== null) fail(keys.join('+') + ' did not paste', missing);
    }
    await restart(page, 'prime-test');
    await type(page, '12');
    await chord(page, ['Control', 'KeyC']);
    const missing = await screenEndsWith(page, 'prime-test',
      'Szam: 12^C\n[A program véget ért, kilépési kód: 130]');
    if (missing !== null) fail('Ctrl+C without a selection did not stop the program', missing);
  });

  // Every Tab stop is seen, and shows that it has the focus; the terminal too.
  await check(browser, base + '#frost-days', `every Tab stop shows its focus (${origin})`,
    async (page) => {
      await waitUntilWaiting(page, 'frost-days', 1);
      const seen = [];
      for (let i = 0; i < 60; ++i) {
        const stop = await page.evaluate(() => {
          const element = document.activeElement;
          // Past the last control focus leaves the page for the browser's own.
          if (element === document.body) return null;
          const shown = element.closest('.console') || element;
          const box = shown.getBoundingClientRect();
          const style = getComputedStyle(shown);
          return {
            name: element.id || element.getAttribute('aria-label') ||
              element.textContent.trim().slice(0, 40),
            visible: box.width >= 8 && box.height >= 8 && style.opacity !== '0' &&
              style.visibility !== 'hidden',
            outlined: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
          };
        });
        if (stop === null) {
          await page.keyboard.press('Tab');
          continue;
        }
        if (seen.length > 0 && stop.name === seen[0]) break;
        seen.push(stop.name);
        if (!stop.visible) fail('an invisible Tab stop', '  ' + stop.name);
        else if (!stop.outlined) fail('a Tab stop without a focus outline', '  ' + stop.name);
        await page.keyboard.press('Tab');
      }
      const adders = seen.filter((name) => name === 'add-file' || name === 'choose');
      if (adders.length !== 1) fail('the file chooser is reached ' + adders.length + ' times');
    });

  if (origin !== 'http') return;
  // A program that fails to start or stops abnormally leaves the page as an ended one: files
  // added afterwards go to the next run. Here its script is missing on the first load.
  await check(browser, base + '#frost-days', `a program that fails to start (${origin})`,
    async (page) => {
      let refused = 0;
      // Requests that the page's service worker answers from its cache never reach the
      // interception.
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url().endsWith('/frost-days.js') && refused++ === 0) request.respond({ status: 404 });
        else request.continue();
      });
      // The console's notice of the missing script is expected.
      page.removeAllListeners('console');
      await page.reload();
      await page.waitForFunction(() => window.pageState.state('frost-days') === 'failed', patience);
      await drop(page, { 'utana.txt': '1 -5\n' });
      await filesArrived(page, ['utana.txt']);
      await page.click('#restart');
      await answer(page, 'frost-days', 1, ['f\n', 'utana.txt\n']);
      await waitUntilWaiting(page, 'frost-days', 3);
      const missing = await screenEndsWith(page, 'frost-days', 'homerseklet: -5 fok.\nFuttassam ujra (I/N)?');
      if (missing !== null) fail('the restart after a failed start', missing);
    });

  // Here its runtime gives up while it runs (a stand-in that gives up where the file that it
  // opens is missing, and otherwise writes the file): a file added then reaches the next run.
  const broken = `window.createFrostDays = function (module) {
    module.readFile('leallas-utan.txt').then((bytes) => {
      if (bytes === null) {
        module.onAbort('RuntimeError: unreachable');
        return;
      }
      const text = [].concat(bytes).map((piece) => new TextDecoder().decode(piece)).join('');
      module.writeOutput(1, new TextEncoder().encode('leallas-utan.txt: ' + text));
      module.onExit(0);
    });
    return Promise.resolve({});
  };`;
  await check(browser, base + '#race-ledger', `a program that stops abnormally (${origin})`,
    async (page) => {
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        if (request.url().endsWith('/frost-days.js')) {
          request.respond({ status: 200, contentType: 'text/javascript', body: broken });
        } else request.continue();
      });
      await page.click('a[data-program="frost-days"]');
      await page.waitForFunction(() => window.pageState.state('frost-days') === 'failed', patience);
      await type(page, 'x');
      await drop(page, { 'leallas-utan.txt': '1 -5\n' });
      await filesArrived(page, ['leallas-utan.txt']);
      const said = await statusLine(page);
      if (!said.startsWith('leallas-utan.txt: ')) fail('the file added was not announced', '  ' + said);
      await page.click('#restart');
      const missing = await screenEndsWith(page, 'frost-days', 'leallas-utan.txt: 1 -5\n' +
        '[A program véget ért, kilépési kód: 0]');
      const text = await screenText(page, 'frost-days');
      if (missing !== null) fail('the run after an abnormal stop', text);
      if (!text.startsWith('[A program leállt: RuntimeError: unreachable]\n')) {
        fail('a stopped program echoed a key or said nothing', text);
      }
    });
}

// ---- Runs of a million days --------------------------------------------------------------

// A frost-days file of `count` days, and the lines that the program writes for it.
function manyDays(count) {
  const days = Array.from({ length: count }, (_, i) => String(((i * 7919) % 8001 - 4000) / 100));
  return [String(count)].concat(days).join('\n') + '\n';
}

// The number of the last day line in `text`: "123. napi homerseklet: -1" gives 123.
function lastDay(text) {
  const found = [...text.matchAll(/(\d+)\. napi homerseklet:/g)];
  return found.length > 0 ? Number(found[found.length - 1][1]) : null;
}

// The program's run on a file of 10^6 days, in the ways that once failed with it.
async function runBigRuns(browser, base, origin, downloads) {
  const count = 1000000;
  const folder = fs.mkdtempSync(path.join(downloads, 'big-'));
  const received = await downloadsInto(browser, folder);
  const file = { 'millio.txt': manyDays(count) };
  const fileDialogue = async (page, first) => {
    await answer(page, 'frost-days', first, ['f\n', 'millio.txt']);
    await page.keyboard.press('Enter');
  };

  // The program runs in a worker of its own: no WebAssembly on the page's thread, which answers
  // meanwhile. The stop ends it and its output at once: "^C" follows the last line that the
  // terminal showed when it was pressed, after at most what the terminal had already taken
  // (128 KiB, some 5,000 lines), and nothing of the rest is drawn.
  await check(browser, 'about:blank', `a long run stopped (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      window.instancesOnPage = 0;
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = function (...args) {
        ++window.instancesOnPage;
        return instantiate.apply(this, args);
      };
    });
    await page.goto(base + '#frost-days');
    await waitUntilWaiting(page, 'frost-days', 1);
    await upload(page, file, folder);
    await filesArrived(page, ['millio.txt']);
    // The stop, pressed once the terminal has drawn a day line: the program is writing then,
    // however fast the machine.
    await page.evaluate(() => {
      const { term } = exercisePage.session('frost-days');
      const watching = term.onWriteParsed(() => {
        if (!/\d+\. napi homerseklet: \S+$/m.test(window.pageState.text('frost-days'))) return;
        watching.dispose();
        queueMicrotask(() => {
          window.shownAtStop = window.pageState.text('frost-days');
          document.getElementById('stop').click();
        });
      });
    });
    await fileDialogue(page, 1);
    await page.waitForFunction(() => typeof window.shownAtStop === 'string', patience);
    const shown = await page.evaluate(() => window.shownAtStop);
    // The notice of the end is drawn after all that the terminal took before it.
    await waitUntilEnded(page, 'frost-days');
    const text = await screenText(page, 'frost-days');
    // The last day line shown at the stop is still on the terminal, with fewer lines after it
    // than 128 KiB hold.
    const atStop = lastDay(shown);
    const lines = text.split('\n');
    const at = lines.findIndex((line) => line.startsWith(atStop + '. napi homerseklet:'));
    if (!text.endsWith('^C\n[A program véget ért, kilépési kód: 130]') || atStop === null || at < 0 ||
      lines.length - at > 10000) {
      fail('the stop', `  day ${atStop} shown at the stop, ` + (at < 0 ? 'no longer on the terminal'
        : `${lines.length - at} lines after it`) + `, the last day ${lastDay(text)}; the end:\n` +
        text.slice(-300));
    }
    const onPage = await page.evaluate(() => window.instancesOnPage);
    if (onPage !== 0) fail('the program ran on the page\'s thread', `  ${onPage} WebAssembly instances`);
  });

  // A stop while the output scrolls past unseen, more of it than the page moves on in one task.
  // The worker's output, once the program has its file, is held back until 24 MiB of it have
  // come, and then given to the page at once, as on a busy page; the stop lands at the page's
  // next timer, between two of its tasks that move that output on. The run saved ends as the
  // screen does, with no line that the terminal never showed.
  await check(browser, 'about:blank', `a long run stopped while it scrolls past (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      /* global exercisePage */
      window.Worker = class extends window.Worker {
        constructor(...args) {
          super(...args);
          let handler = null;
          const held = [];
          let size = 0;
          this.handed = false;  // whether the program has been given its file
          Object.defineProperty(this, 'onmessage', { get: () => handler, set: (listener) => {
            handler = listener;
          } });
          this.addEventListener('message', (event) => {
            const holding = this.handed && size < 24 << 20 && event.data.kind === 'output';
            if (holding) {
              held.push(event);
              size += event.data.bytes.length;
              if (size < 24 << 20) return;
            }
            for (const each of held.splice(0)) handler(each);
            if (!holding) handler(event);
          });
        }

        postMessage(message, ...rest) {
          if (message && message.kind === 'part') this.handed = true;
          return super.postMessage(message, ...rest);
        }
      };
      window.stoppedAt = null;
      const later = window.setTimeout;
      window.setTimeout = function (callback, ...rest) {
        if (typeof callback !== 'function') return later.call(this, callback, ...rest);
        return later.call(this, (...args) => {
          const session = typeof exercisePage !== 'undefined' &&
            exercisePage.session('frost-days');
          if (window.stoppedAt === null && session && session.state === 'running' &&
            session.transcript.size > 8 << 20) {
            window.stoppedAt = session.transcript.size;
            document.getElementById('stop').click();
          }
          return callback(...args);
        }, ...rest);
      };
    });
    await page.goto(base + '#frost-days');
    await waitUntilWaiting(page, 'frost-days', 1);
    await filesArrived(page, ['millio.txt']);
    await fileDialogue(page, 1);
    await waitUntilEnded(page, 'frost-days');
    if (await page.evaluate(() => window.stoppedAt) === null) {
      fail('the output never ran far ahead of the screen: nothing was stopped');
    }
    await page.click('#save-run');
    const [, saved] = await received.next(/^frost-days-.*\.txt$/);
    const end = (whole) => whole.replace(/ +$/mg, '').replace(/\n+$/, '').split('\n').slice(-40)
      .join('\n');
    const screen = await screenText(page, 'frost-days');
    if (!screen.endsWith('^C\n[A program véget ért, kilépési kód: 130]') || end(saved) !== end(screen)) {
      fail('the run saved after the stop', difference(end(screen), end(saved)));
    }
  });

  // Three runs: the page's memory stays as it was after the first (the transcript is kept
  // outside it); then the copy says that the clipboard cannot take them, and the whole of them
  // is handed to the browser in two parts, each ending at a line end. Chromium's limit on a string's length (about 512 MB, which the transcript of two
  // 10^7-day runs passed) is brought down to 4 MB here: a page that decodes the transcript into
  // one string gets an empty one, as it did past the real limit.
  await check(browser, 'about:blank', `three long runs kept whole (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      const decode = TextDecoder.prototype.decode;
      TextDecoder.prototype.decode = function (input, options) {
        return input && input.byteLength > 4 << 20 ? '' : decode.call(this, input, options);
      };
    });
    await page.goto(base + '#frost-days');
    const session = await page.createCDPSession();
    const memory = async () => {
      await session.send('HeapProfiler.collectGarbage');
      const usage = await session.send('Runtime.getHeapUsage');
      return usage.usedSize + (usage.backingStorageSize || 0);
    };
    await waitUntilWaiting(page, 'frost-days', 1);
    await filesArrived(page, ['millio.txt']);
    const sizes = [];
    for (const first of [1, 3, 5]) {
      if (first > 1) await type(page, 'i\n');
      await fileDialogue(page, first);
      await page.waitForFunction((n) => window.pageState.waits('frost-days') >= n &&
        window.pageState.lastLine('frost-days') === 'Futtassam ujra (I/N)?',
      { timeout: 120000, polling: 50 }, first + 2);
      sizes.push(await memory());
    }
    const grown = (sizes[1] - sizes[0]) / 1048576;
    if (grown > 8) fail('the page\'s memory grew with the output', `  ${grown.toFixed(1)} MB after the second run`);
    await type(page, 'n\n');
    await waitUntilEnded(page, 'frost-days');
    await page.click('#copy-run');
    await page.waitForFunction(() => / (vágólap|másolás)/.test(document.getElementById('status').textContent),
      patience);
    const said = await statusLine(page);
    if (!said.includes('túl hosszú') || !said.includes('Mentés')) fail('the copy said', '  ' + said);
    await page.click('#save-run');
    const parts = [];
    for (const part of [1, 2]) {
      const [name, piece] = await received.next(new RegExp(`^frost-days-.*-${part}-resz-osszesen-2\\.txt$`));
      if (!piece.endsWith('\n') || Buffer.byteLength(piece) > 64 << 20) {
        fail('the part ' + name, `  ${Buffer.byteLength(piece)} bytes, ending ` + JSON.stringify(piece.slice(-40)));
      }
      parts.push(piece);
    }
    if (!/ 2 részben átadva a böngészőnek /.test(await statusLine(page))) fail('the save said', '  ' + await statusLine(page));
    const text = parts.join('');
    const screen = (await screenText(page, 'frost-days')).split('\n');
    const lines = text.split('\n');
    if (!text.startsWith('ADATOK BEOLVASASA\n') || lines.length < 3 * count + 20 ||
      lines.slice(-screen.length - 1, -1).join('\n').replace(/ +$/mg, '') !== screen.join('\n')) {
      fail('the saved runs', `  ${lines.length} lines saved, ${screen.length} on the terminal, starting ` +
        JSON.stringify(text.slice(0, 40)));
    }
  });
}

// ---- A lesson on the page: by touch on a phone, by keyboard on a desktop -----------------


// What a user does with a control: a tap on a phone, Enter on the focused control otherwise.
function handsOf(page, touch) {
  return {
    press: async (selector) => {
      if (touch) await page.tap(selector);
      else {
        await page.focus(selector);
        await page.keyboard.press('Enter');
      }
    },
    // Text as a phone's on-screen keyboard gives it (characters inserted, Enter a key), or typed.
    enter: async (text) => {
      for (const key of text) {
        if (key === '\n') await page.keyboard.press('Enter');
        else if (touch) await page.keyboard.sendCharacter(key);
        else await page.keyboard.type(key);
      }
    },
  };
}

// What the clipboard holds, pasted into the editor as a user would.
async function clipboardByPaste(page, hands) {
  await hands.press('#new-file');
  await page.focus('#editor-text');
  await chord(page, ['Control', 'KeyV']);
  const text = await page.$eval('#editor-text', (area) => area.value);
  await hands.press('#editor-close');
  return text;
}

// With `offline`, the page is reloaded with no network once its service worker keeps the site
// (over http), and the whole lesson is done again so, on a file of its own.
async function runLesson(browser, base, origin, touch, downloads, offline = false) {
  const size = (touch ? 'phone, touch' : 'desktop, keyboard') + (offline ? ', offline' : '');
  const folder = fs.mkdtempSync(path.join(downloads, 'lesson-'));
  const received = await downloadsInto(browser, folder);
  const name = offline ? 'halozat-nelkul.txt' : touch ? 'telefon.txt' : 'asztali.txt';
  await check(browser, base + '#frost-days', `a lesson (${size}, ${origin})`, async (page, answers) => {
    const hands = handsOf(page, touch);
    if (offline) {
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await page.setOfflineMode(true);
      await page.reload();
    }
    await waitUntilWaiting(page, 'frost-days', 1);
    // A data file written in the editor.
    await hands.press('#new-file');
    if (touch) await page.tap('#editor-name');
    await hands.enter(name);
    if (touch) await page.tap('#editor-text');
    else await page.focus('#editor-text');
    await hands.enter('3\n-2\n-7.5\n1\n');
    await hands.press('#editor-save');
    await filesArrived(page, [name]);
    if (await fileListed(page, name) !== name + ' (12 bájt)') fail('the new file is listed as ' + await fileListed(page, name));
    // The same name again asks before it replaces the file: no, then yes.
    await hands.press('#new-file');
    if (touch) await page.tap('#editor-name');
    await hands.enter(name);
    if (touch) await page.tap('#editor-text');
    else await page.focus('#editor-text');
    await hands.enter('1\n5\n');
    answers.push(false);
    await hands.press('#editor-save');
    if (answers.length > 0) fail('saving over a file did not ask');
    if (await fileListed(page, name) !== name + ' (12 bájt)') fail('a file was replaced though refused');
    await hands.press('#editor-close');
    // The example beside the terminal opens in the editor.
    await hands.press('[data-program="frost-days"] [data-example]');
    const example = await page.evaluate(() => [document.getElementById('editor-name').value,
      document.getElementById('editor-text').value]);
    if (example[0] !== 'napok.txt' || !example[1].startsWith('4\n-3.5\n')) {
      fail('the example opened as', '  ' + JSON.stringify(example));
    }
    await hands.press('#editor-close');

    // A run on it.
    if (touch) await page.tap('#terminal-frost-days');
    else await page.focus('#terminal-frost-days textarea');
    for (const [step, text] of ['f\n', name + '\n', 'n\n'].entries()) {
      await waitUntilWaiting(page, 'frost-days', step + 1);
      await hands.enter(text);
    }
    await waitUntilEnded(page, 'frost-days');
    let missing = await screenEndsWith(page, 'frost-days', 'alatti homerseklet: -2 fok.\n' +
      'Futtassam ujra (I/N)? n\n[A program véget ért, kilépési kód: 0]');
    if (missing !== null) fail('the run on the new file', missing);
    // Another, stopped with the button.
    const count = await waits(page, 'frost-days');
    await hands.press('#restart');
    await waitUntilWaiting(page, 'frost-days', count + 1);
    await hands.press('#stop');
    await waitUntilEnded(page, 'frost-days');
    missing = await screenEndsWith(page, 'frost-days', 'Billentyurol [B]\n^C\n' +
      '[A program véget ért, kilépési kód: 130]');
    if (missing !== null) fail('the stop button', missing);

    // The run saved and copied: the terminal's text, whole.
    const screen = await screenText(page, 'frost-days');
    await hands.press('#save-run');
    const [saved, text] = await received.next(/^frost-days-\d{4}-\d\d-\d\d-\d{6}\.txt$/);
    const asShown = (each) => each.replace(/ +$/mg, '').replace(/\n+$/, '');
    if (asShown(text) !== screen) fail('the saved run ' + saved, difference(screen, asShown(text)));
    await hands.press('#copy-run');
    await page.waitForFunction(() => /vágólapra került|nem engedte a másolást/.test(document.getElementById('status').textContent),
      patience);
    if (!(await statusLine(page)).includes('vágólapra került')) fail('copying', '  ' + await statusLine(page));
    const copied = await clipboardByPaste(page, hands);
    if (asShown(copied) !== screen) fail('the copied run', difference(screen, asShown(copied)));

    // A file downloaded, an example deleted; after a reload both are as they were left.
    await hands.press(`button[aria-label="Letöltés: ${name}"]`);
    const [, data] = await received.next(new RegExp('^' + name.replace('.', '\\.') + '$'));
    if (data !== '3\n-2\n-7.5\n1\n') fail('the file downloaded', '  ' + JSON.stringify(data));
    answers.push(true);
    await hands.press('button[aria-label="Törlés: complex-array.txt"]');
    // The status line tells once the browser has stored the change.
    await page.waitForFunction(() => document.getElementById('status').textContent ===
      'complex-array.txt: törölve a mappából.', patience);
    await page.reload();
    await waitUntilWaiting(page, 'frost-days', 1);
    await filesArrived(page, [name]);
    if (await fileListed(page, name) !== name + ' (12 bájt)') fail('after a reload the file is ' + await fileListed(page, name));
    if (await fileListed(page, 'complex-array.txt') !== null) fail('a deleted example came back by itself');
    if (!(await statusLine(page)).startsWith('Fagyos napok: ')) fail('the status line after a reload');
    if (!(await page.$eval('#storage-note', (note) => note.textContent)).includes('megőrzi')) {
      fail('the page does not say that it keeps the folder');
    }
    await hands.press('#restore-examples');
    await filesArrived(page, ['complex-array.txt']);
    // The file opened, changed and saved.
    await hands.press(`button[aria-label="Megnyitás: ${name}"]`);
    // The editor shows the file once it has been read from the storage.
    await page.waitForFunction(() => document.getElementById('editor-text').value !== '', patience)
      .catch(() => {});
    if (await page.$eval('#editor-name', (input) => input.value) !== name) fail('the file opened under another name');
    if (touch) await page.tap('#editor-text');
    else await page.focus('#editor-text');
    await page.$eval('#editor-text', (area) => area.setSelectionRange(area.value.length, area.value.length));
    await hands.enter('8\n');
    await hands.press('#editor-save');
    await page.waitForFunction((wanted) => document.getElementById('files').textContent.includes(wanted),
      patience, name + ' (14 bájt)');
    await page.screenshot({ path: path.join(out, `lesson-${touch ? 'phone' : 'desktop'}${offline ? '-offline' : ''}-${origin}.png`), fullPage: true });
  }, { viewport: touch ? phone : desktop });
}

// A phone in landscape, then with its on-screen keyboard taking half of that: the terminal's
// rows follow the visible height and the line being typed stays in view.
async function runSmallScreen(browser, base, origin) {
  await check(browser, base + '#frost-days', `the prompt in view on a small screen (${origin})`,
    async (page) => {
      const hands = handsOf(page, true);
      await waitUntilWaiting(page, 'frost-days', 1);
      await page.tap('#terminal-frost-days');
      await hands.enter('b\n');
      await waitUntilWaiting(page, 'frost-days', 2);
      await hands.enter('30\n');
      for (let day = 1; day <= 25; ++day) {
        await waitUntilWaiting(page, 'frost-days', day + 2);
        await hands.enter(String(-day) + '\n');
      }
      await waitUntilWaiting(page, 'frost-days', 28);
      const cursorInView = () => {
        const cursor = document.querySelector('#terminal-frost-days .xterm-cursor');
        if (!cursor) return 'no cursor';
        const box = cursor.getBoundingClientRect();
        const view = window.visualViewport;
        return box.top >= view.offsetTop && box.bottom <= view.offsetTop + view.height ? 'in view'
          : `the cursor at ${box.top}-${box.bottom}, the view ${view.offsetTop}-${view.offsetTop + view.height}`;
      };
      // Until the page has fitted the terminal to the view (it does so on the resize).
      const whereIsCursor = async () => {
        await page.waitForFunction(`(${cursorInView})() === 'in view'`, patience).catch(() => {});
        return page.evaluate(cursorInView);
      };
      let where = await whereIsCursor();
      if (where !== 'in view') fail('landscape: ' + where);
      await page.setViewport({ ...phone, width: 844, height: 180, isLandscape: true });
      where = await whereIsCursor();
      if (where !== 'in view') fail('the keyboard open: ' + where);
      await page.screenshot({ path: path.join(out, `small-screen-${origin}.png`) });
    }, { viewport: { ...phone, width: 844, height: 390, isLandscape: true } });
}

// Where the browser refuses its storage the page says so, and its folder works for the visit.
async function runWithoutStorage(browser, base, origin) {
  await check(browser, 'about:blank', `a browser that keeps nothing (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      indexedDB.open = () => {
        throw new DOMException('The user denied permission to access the database.', 'SecurityError');
      };
    });
    await page.goto(base + '#complex-array');
    await waitUntilWaiting(page, 'complex-array', 1);
    await filesArrived(page, ['complex-array.txt', 'frost-days.txt', 'race-ledger.txt']);
    const note = await page.$eval('#storage-note', (element) => element.textContent);
    if (!note.includes('nem engedi megőrizni')) fail('the page says of its storage', '  ' + note);
  });
}

// A run longer than the terminal keeps is saved whole.
async function runLongSave(browser, base, origin, downloads) {
  const folder = fs.mkdtempSync(path.join(downloads, 'long-'));
  const received = await downloadsInto(browser, folder);
  await check(browser, base + '#race-ledger', `a long run saved whole (${origin})`, async (page) => {
    const weeks = 10500;
    const data = [weeks].concat(Array.from({ length: weeks }, (_, i) => (i % 7) - 3)).join('\n') + '\n';
    await waitUntilWaiting(page, 'race-ledger', 1);
    await drop(page, { 'tizezer.txt': data });
    await filesArrived(page, ['tizezer.txt']);
    await answer(page, 'race-ledger', 1, ['f\n', 'tizezer.txt\n', 'n\n']);
    await waitUntilEnded(page, 'race-ledger');
    await page.click('#save-run');
    const [, text] = await received.next(/^race-ledger-.*\.txt$/);
    const lines = text.split('\n');
    const screen = (await screenText(page, 'race-ledger')).split('\n');
    if (!text.startsWith('LOVERSENY-KONYVELES\n') || lines.length < weeks + 8 ||
      !text.endsWith('[A program véget ért, kilépési kód: 0]\n') || screen.length >= lines.length) {
      fail('the saved run', `  ${lines.length} lines saved, ${screen.length} on the terminal, ` +
        'starting ' + JSON.stringify(text.slice(0, 40)));
    }
  });

  // Where the browser lets the page write the file itself (here a save dialogue that gives a
  // file of the origin's own storage, which the page from disk may not use), the run is
  // written into it, and said saved only once the file is closed.
  if (origin !== 'http') return;
  await check(browser, 'about:blank', `a run saved through the save dialogue (${origin})`, async (page) => {
    await page.evaluateOnNewDocument(() => {
      window.closing = { asked: false };
      window.closing.allowed = new Promise((resolve) => {
        window.closing.allow = resolve;
      });
      window.showSaveFilePicker = async ({ suggestedName }) => {
        const root = await navigator.storage.getDirectory();
        const handle = await root.getFileHandle(suggestedName, { create: true });
        const open = handle.createWritable.bind(handle);
        // The file, closed only once the test lets it.
        handle.createWritable = async () => {
          const writer = (await open()).getWriter();
          return new WritableStream({
            write: (chunk) => writer.write(chunk),
            close: async () => {
              window.closing.asked = true;
              await window.closing.allowed;
              await writer.close();
            },
            abort: (reason) => writer.abort(reason),
          });
        };
        return handle;
      };
    });
    await page.goto(base + '#race-ledger');
    await waitUntilWaiting(page, 'race-ledger', 1);
    await filesArrived(page, ['tizezer.txt']);
    await answer(page, 'race-ledger', 1, ['f\n', 'tizezer.txt\n', 'n\n']);
    await waitUntilEnded(page, 'race-ledger');
    await page.click('#save-run');
    await page.waitForFunction(() => window.closing.asked, patience);
    const before = await statusLine(page);
    if (!/mentés alatt: race-ledger-.*\.txt/.test(before)) fail('while the file is written the page says', '  ' + before);
    await page.evaluate(() => window.closing.allow());
    await page.waitForFunction(() => / elmentve: /.test(document.getElementById('status').textContent), patience)
      .catch(() => {});
    const said = await statusLine(page);
    const name = (/ elmentve: (race-ledger-\S+\.txt) /.exec(said) || [])[1];
    if (!name) fail('once the file is closed the page says', '  ' + said);
    else {
      const text = await page.evaluate((file) => navigator.storage.getDirectory()
        .then((root) => root.getFileHandle(file)).then((handle) => handle.getFile())
        .then((blob) => blob.text()), name);
      const screen = await screenText(page, 'race-ledger');
      if (!text.startsWith('LOVERSENY-KONYVELES\n') || !text.endsWith(screen.split('\n').slice(-3).join('\n') + '\n')) {
        fail('the file written', `  ${text.length} characters, ending ` + JSON.stringify(text.slice(-80)));
      }
    }
  });
}

(async () => {
  const folder = begin(out, 'page-test-');
  const server = await serve(site);
  const browser = await launchChromium(puppeteer, folder);
  try {
    const origins = {
      file: 'file://' + path.join(site, 'index.html'),
      http: `http://127.0.0.1:${server.address().port}/index.html`,
    };
    for (const [origin, base] of Object.entries(origins)) {
      for (const each of cases) await runCase(browser, base, origin, each, folder);
      if (!only || only.includes('page')) await runPageChecks(browser, base, origin);
      if (!only || only.includes('faults')) {
        await runFaultChecks(browser, base, origin);
        await runBigRuns(browser, base, origin, folder);
      }
      if (!only || only.includes('lesson')) {
        for (const touch of [true, false]) await runLesson(browser, base, origin, touch, folder);
        if (origin === 'http') await runLesson(browser, base, origin, true, folder, true);
        await runSmallScreen(browser, base, origin);
        await runWithoutStorage(browser, base, origin);
        await runLongSave(browser, base, origin, folder);
      }
    }
  } finally {
    await closeAll({ browser, server, folder });
  }
  finish();
})();

// The page in a real browser: headless Chromium driven by puppeteer-core, the site opened from
// disk (file://) and from a static server on 127.0.0.1. Each case of cases.json is typed key by
// key, each line once the program waits for it, and the terminal's text (its rows, as the screen
// shows them) is compared with the Linux programs' screen. Then switching programs, the keyboard
// and the screen-reader mode. A screenshot of each program is saved in OUT_DIR.
//
//   node browser.js SITE_DIR OUT_DIR      (puppeteer-core found through NODE_PATH)
//   CHROMIUM=/usr/bin/chromium by default; CASES=name,name narrows the cases (a
//   program's name: its cases; page: the checks of switching, keyboard and screen reader).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { launchChromium } = require('./chromium');
const { serve } = require('./server');

const [site, out] = process.argv.slice(2).map((dir) => dir && path.resolve(dir));
if (!out) {
  console.error('usage: node browser.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const table = JSON.parse(fs.readFileSync(path.join(__dirname, 'cases.json'), 'utf8'));
const only = process.env.CASES ? process.env.CASES.split(',') : null;
const cases = table.cases.filter((each) => !only || only.includes(each.name) ||
  only.includes(each.program));
const patience = { timeout: 30000, polling: 50 };
let failures = 0;

function fail(what, detail) {
  ++failures;
  console.log('FAIL ' + what + (detail ? '\n' + detail : ''));
}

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

// A page that fails the test on any uncaught error or error message in its console.
async function open(browser, url, what) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 900 });
  page.on('pageerror', (error) => fail(what + ': uncaught error on the page', '  ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      fail(what + ': console ' + message.type(), '  ' + message.text());
    }
  });
  await page.goto(url);
  return page;
}

const waits = (page, program) =>
  page.evaluate((name) => window.exercisePage.waits(name), program);

async function waitUntilWaiting(page, program, count) {
  await page.waitForFunction((name, n) => window.exercisePage.waits(name) >= n &&
    window.exercisePage.state(name) === 'reading', patience, program, count);
}

async function waitUntilEnded(page, program) {
  await page.waitForFunction((name) => window.exercisePage.state(name) === 'ended', patience,
    program);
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
      for (const [step, text] of run.steps.entries()) {
        await waitUntilWaiting(page, program, first + step);
        await type(page, text);
      }
    }
    await waitUntilEnded(page, program);
    // The screen catches up with the terminal's last writes.
    let screen = '';
    const deadline = Date.now() + patience.timeout;
    while (Date.now() < deadline) {
      screen = await page.evaluate((name) => window.exercisePage.text(name), program);
      if (screen === each.screen) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    if (screen === each.screen) console.log('ok   ' + what);
    else {
      const pending = await page.evaluate((name) => window.exercisePage.pending(name), program);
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
  const failuresBefore = failures;
  const page = await open(browser, base + '#frost-days', what);
  try {
    await waitUntilWaiting(page, 'frost-days', 1);
    await type(page, 'b\n');
    await waitUntilWaiting(page, 'frost-days', 2);
    await page.waitForFunction(() => window.exercisePage.text('frost-days').endsWith(
      'Napok szama (1-365):'), patience);
    const before = await page.evaluate(() => window.exercisePage.text('frost-days'));
    await page.click('a[data-program="prime-test"]');
    await waitUntilWaiting(page, 'prime-test', 1);
    const hash = await page.evaluate(() => location.hash);
    if (hash !== '#prime-test') fail(what + ': the address names ' + hash);
    await page.click('a[data-program="frost-days"]');
    await page.waitForFunction(() => !document.getElementById('terminal-frost-days').hidden &&
      document.activeElement.closest('#terminal-frost-days'), patience);
    const after = await page.evaluate(() => window.exercisePage.text('frost-days'));
    if (after !== before) fail(what + ': frost-days lost its terminal', difference(before, after));
    // The chosen program's terminal has the focus; Tab moves on to the page.
    const focused = () => page.evaluate(() => document.activeElement.closest('.console')?.id ?? document.activeElement.tagName);
    if (await focused() !== 'terminal-frost-days') fail(what + ': the terminal has no focus');
    await page.keyboard.press('Tab');
    if ((await focused()).startsWith('terminal-')) fail(what + ': Tab stays in the terminal');
    await page.click('#screen-reader');
    await page.waitForSelector('#terminal-frost-days .xterm-accessibility-tree', { timeout: 5000 });
    // Typing goes on where it stopped.
    await page.click('#terminal-frost-days');
    await type(page, '1\n-2\nn\n');
    await waitUntilEnded(page, 'frost-days');
    // The screen catches up with the terminal's last writes.
    const ending = 'homerseklet: -2 fok.\nFuttassam ujra (I/N)? n\n[A program véget ért, kilépési kód: 0]';
    await page.waitForFunction((end) => window.exercisePage.text('frost-days').endsWith(end),
      patience, ending).catch(() => {});
    const text = await page.evaluate(() => window.exercisePage.text('frost-days'));
    if (!text.endsWith(ending)) fail(what + ': the run did not go on', text);
    // Ctrl+C stops a program that waits.
    await page.click('a[data-program="prime-test"]');
    await waitUntilWaiting(page, 'prime-test', 1);
    await type(page, '12');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await waitUntilEnded(page, 'prime-test');
    await page.waitForFunction(() => window.exercisePage.text('prime-test').endsWith(
      'Szam: 12^C\n[A program véget ért, kilépési kód: 130]'), patience);
    if (failures === failuresBefore) console.log('ok   ' + what);
  } catch (error) {
    fail(what, '  ' + error.message);
  } finally {
    await page.close();
  }
}

(async () => {
  fs.mkdirSync(out, { recursive: true });
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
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
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'all passed' : failures + ' failed');
  process.exit(failures === 0 ? 0 : 1);
})();

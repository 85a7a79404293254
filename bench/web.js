// The web page's budgets, measured in headless Chromium with the page opened from disk: the
// whole site's size, the time from opening the page to the first prompt on the screen, and, for
// each program that reads files, data files of 10^5, 10^6 and 10^7 entries on the page: the time
// from the Enter after the file's name to the restart question on the screen, the longest time
// the page's thread was held during that run, and the page's memory after three 10^7-entry runs. Beside them, the same programs under node on
// 10^6-entry data files, against the Linux programs (nodeRatios below). Then the audits of the
// page served from 127.0.0.1: Lighthouse's scores in its desktop and its mobile emulation, and
// whether Chromium can install the page.
//
//   cmake --build build/web --target bench-web
//   NODE_PATH=build/web/web/npm/node_modules node bench/web.js [BUILD_DIR]
//
// Its npm packages (puppeteer-core, lighthouse) are found through NODE_PATH, in the build
// folder's npm packages, as the page's tests find theirs; the bench-web target sets it. BUILD_DIR
// is the web build (default build/web). Variables:
//   RUNS          runs of each measurement, the median shown (default 3)
//   PARTS         what is measured beside the site's size (default node,prompt,runs,audits)
//   ENTRIES       entry counts of the data files on the page (default 100000,1000000,10000000)
//   NATIVE        the build folder of the Linux programs beside node (default build/release)
//   NODE_ENTRIES  entries of the files run under node (default 1000000)
//   CHROMIUM      the browser (default /usr/bin/chromium)
//   DEBUG         set: the page's console messages are shown
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { launchChromium } = require('../web/test/chromium');
const { serve } = require('../web/test/server');
const { readState } = require('../web/test/check');

const build = path.resolve(process.argv[2] || 'build/web');
const site = path.join(build, 'site');
const puppeteer = require('puppeteer-core');
const runs = Number(process.env.RUNS || 3);
const parts = (process.env.PARTS || 'node,prompt,runs,audits').split(',');
const entries = (process.env.ENTRIES || '100000,1000000,10000000').split(',').map(Number);

// A fixed-seed generator, so that every run reads the same files.
function generator(seed) {
  let state = seed >>> 0;
  return (low, high) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return low + Math.floor((state / 4294967296) * (high - low + 1));
  };
}

// Writes the data file of `program` with `count` entries, in the shapes a user writes, to `file`
// (a piece at a time: 10^7 entries are more text than one string should hold).
function writeDataFile(file, program, count) {
  const uniform = generator(count);
  const fd = fs.openSync(file, 'w');
  let lines = [String(count)];
  for (let i = 0; i < count; ++i) {
    if (program === 'complex-array') lines.push(uniform(-999999, 999999) + ' ' + uniform(-999999, 999999));
    else if (program === 'race-ledger') lines.push(String(uniform(-2147483648, 2147483647)));
    else lines.push(String(Number((uniform(-4000, 4000) / 100).toFixed(2))));
    if (lines.length === 100000 || i === count - 1) {
      fs.writeSync(fd, lines.join('\n') + '\n');
      lines = [];
    }
  }
  if (count === 0) fs.writeSync(fd, lines.join('\n') + '\n');
  fs.closeSync(fd);
}

// Each program that reads data files, as WebAssembly under node (site/PROGRAM.js run as the
// program itself) beside the Linux program, on a file of NODE_ENTRIES entries: whole processes,
// output to /dev/null, RUNS runs of each in turn. Start-up aside: the time of the same dialogue
// on a 1-entry file is taken off node's. The budget: twice the Linux program's time; the ratio
// shown is the median of the runs' ratios. Returns whether a program is over it.
function nodeRatios(folder) {
  const { spawnSync } = require('child_process');
  const native = path.resolve(process.env.NATIVE || 'build/release');
  const count = Number(process.env.NODE_ENTRIES || 1000000);
  let over = false;
  // Milliseconds of one run of `command` with `args`, the answers of the dialogue that reads
  // `name` on standard input.
  const time = (name, command, args) => {
    const answers = path.join(folder, 'answers.txt');
    fs.writeFileSync(answers, `f ${name}\nn\n`);
    const input = fs.openSync(answers, 'r');
    // /dev/null opened for writing, as a shell's >/dev/null: node's 'ignore' opens it for reading
    // and writing too, which a program under node takes for a closed output (web/README.md).
    const output = fs.openSync('/dev/null', 'w');
    const start = process.hrtime.bigint();
    const result = spawnSync(command, args, { cwd: folder, stdio: [input, output, 'inherit'] });
    const took = Number(process.hrtime.bigint() - start) / 1e6;
    fs.closeSync(input);
    fs.closeSync(output);
    if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: status ${result.status}`);
    return took;
  };
  console.log(`under node, ${count} entries, start-up aside, beside ${native}:`);
  for (const program of ['complex-array', 'race-ledger', 'frost-days']) {
    writeDataFile(path.join(folder, 'node-big.txt'), program, count);
    writeDataFile(path.join(folder, 'node-one.txt'), program, 1);
    const script = path.join(site, program + '.js');
    const big = [];
    const one = [];
    const linux = [];
    const ratios = [];  // of each run's three, taken in turn: a drift of the machine's speed
    for (let run = 0; run < runs; ++run) {
      big.push(time('node-big.txt', process.execPath, [script]));
      one.push(time('node-one.txt', process.execPath, [script]));
      linux.push(time('node-big.txt', path.join(native, program), []));
      ratios.push((big[run] - one[run]) / linux[run]);
    }
    const ratio = median(ratios);
    over ||= ratio > 2;
    console.log(`${program}: ${Math.round(median(big))} ms, start-up ${Math.round(median(one))} ms, ` +
      `Linux ${Math.round(median(linux))} ms: ${ratio.toFixed(2)} times (budget 2)`);
  }
  return over;
}

// Each program that reads data files on the page, on files of each of `entries`: the time from
// the Enter after the file's name to the restart question on the screen (the median of RUNS runs
// below 10^7 entries, one run at 10^7), and the longest time that the page's thread was held
// meanwhile (a timer that asks every 10 ms: the longest gap beyond that). Then, on the page of
// the last program's 10^7-entry run, two more runs of that file, and the page's memory: the
// renderer process's resident size (the page's JavaScript, its ArrayBuffers, the workers, the
// terminal) from /proc, and its JavaScript heap. True when a budget is missed: 1 s at 10^6
// entries and below, 5 s at 10^7, 0.2 s held, 400 MB resident.
async function pageRuns(browser, url, folder, patience) {
  let over = false;
  const cdp = await browser.target().createCDPSession();
  const file = path.join(folder, 'adatok.txt');
  const programs = ['complex-array', 'race-ledger', 'frost-days'];
  for (const program of programs) {
    for (const count of entries) {
      writeDataFile(file, program, count);
      const big = count >= 10000000;
      const times = [];
      const held = [];
      for (let run = 0; run < (big ? 1 : runs); ++run) {
        const page = await readState(await browser.newPage());
        if (process.env.DEBUG) page.on('console', (m) => console.log('console:', m.text()));
        // The folder is kept across pages: each program's file of the same name replaces the
        // last one, which the page asks before it does.
        page.on('dialog', (dialog) => dialog.accept());
        await page.goto(url + '#' + program);
        await page.waitForFunction((name) => window.pageState.state(name) === 'reading',
          patience, program);
        await (await page.$('#choose')).uploadFile(file);
        // The list writes the size as a Hungarian reader reads it ("1 234 567 bájt").
        await page.waitForFunction((size) => document.getElementById('files').textContent
          .includes('adatok.txt (' + size.toLocaleString('hu-HU') + ' '), patience,
        fs.statSync(file).size);
        let waited = 1;
        const dialogue = async () => {
          await page.keyboard.type('f\n');
          await page.waitForFunction((name, n) => window.pageState.waits(name) >= n &&
            window.pageState.state(name) === 'reading', patience, program, waited + 1);
          await page.keyboard.type('adatok.txt');
          await page.evaluate(() => {
            window.benchHeld = 0;
            let last = performance.now();
            clearInterval(window.benchTimer);
            window.benchTimer = setInterval(() => {
              const now = performance.now();
              window.benchHeld = Math.max(window.benchHeld, now - last - 10);
              last = now;
            }, 10);
          });
          const start = Date.now();
          await page.keyboard.press('Enter');
          await page.waitForFunction((name, question, n) => window.pageState.waits(name) >= n &&
            window.pageState.lastLine(name) === question, { timeout: 600000, polling: 10 },
          program, restartQuestion[program], waited + 2);
          times.push(Date.now() - start);
          held.push(await page.evaluate(() => {
            clearInterval(window.benchTimer);
            return Math.round(window.benchHeld);
          }));
          waited += 2;
        };
        await dialogue();
        if (big && program === programs[programs.length - 1]) {
          for (let more = 0; more < 2; ++more) {
            await page.keyboard.type('i\n');
            await page.waitForFunction((name, n) => window.pageState.waits(name) >= n &&
              window.pageState.state(name) === 'reading', patience, program, waited + 1);
            waited += 1;
            await dialogue();
          }
          over = (await pageMemory(cdp, page)) || over;
        }
        await page.close();
      }
      const time = median(times);
      const longest = Math.max(...held);
      over ||= time > (big ? 5000 : 1000) || longest > 200;
      console.log(`${program}: ${count} entries from a data file in ${time} ms (budget ` +
        `${big ? 5000 : 1000} ms)` + (times.length > 1 ? ` [${times.join(', ')}]` : '') +
        `, the page held at most ${longest} ms (budget 200 ms)` +
        (times.length > 1 ? ` [${held.join(', ')}]` : ''));
    }
  }
  return over;
}

// The memory of the renderer process of `page`: the only page open, so the renderer with the
// largest resident size (others are spare ones, started ahead). True when over 400 MB.
async function pageMemory(cdp, page) {
  const resident = (pid) => {
    try {
      return Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) * 1024;
    } catch {
      return 0;
    }
  };
  const renderers = async () => {
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    return processInfo.filter((each) => each.type === 'renderer').map((each) => resident(each.id))
      .sort((a, b) => b - a);
  };
  const session = await page.createCDPSession();
  const heap = async () => (await session.send('Runtime.getHeapUsage')).usedSize;
  const mb = (bytes) => Math.round(bytes / 1048576);
  const atOnce = await renderers();
  const before = await heap();
  await session.send('HeapProfiler.collectGarbage');
  const after = await heap();
  // The ended workers' memory and the Blobs' bytes leave the renderer a moment later.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const settled = await renderers();
  const rss = settled[0] || 0;
  console.log(`the page after three runs of the last file: renderer ${mb(atOnce[0] || 0)} MB ` +
    `resident at once, ${mb(rss)} MB 3 s later (budget 400 MB; all renderers ` +
    `${mb(settled.reduce((a, b) => a + b, 0))} MB), JavaScript heap ${mb(before)} MB, ` +
    `${mb(after)} MB after garbage collection`);
  return rss > 400 * 1048576;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const restartQuestion = { 'complex-array': 'Ujrainditas (I/N):', 'race-ledger': 'Futtassam ujra (I/N)?',
  'frost-days': 'Futtassam ujra (I/N)?' };

(async () => {
  const bytes = fs.readdirSync(site).reduce((sum, name) => sum + fs.statSync(path.join(site, name)).size, 0);
  console.log(`site: ${bytes} bytes (budget 2 MB)`);

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-web-'));
  let over = parts.includes('node') && nodeRatios(folder);
  const browser = await launchChromium(puppeteer, folder);
  const url = 'file://' + path.join(site, 'index.html');
  const patience = { timeout: 120000, polling: 10 };
  try {
    // One opening of the page first, unmeasured, so that the first program measured does not
    // pay alone for the start of the browser's renderer process.
    const warmUp = await readState(await browser.newPage());
    await warmUp.goto(url + '#prime-test');
    await warmUp.waitForFunction(() => window.pageState.state('prime-test') === 'reading', patience);
    await warmUp.close();
    for (const program of parts.includes('prompt') ? Object.keys(restartQuestion).concat('prime-test') : []) {
      const firstPrompt = [];
      for (let run = 0; run < runs; ++run) {
        const page = await readState(await browser.newPage());
        await page.goto(url + '#' + program, { waitUntil: 'domcontentloaded' });
        // From the start of the page's navigation to the frame that shows the prompt.
        firstPrompt.push(Math.round(await page.evaluate((name) => new Promise((resolve) => {
          // race-ledger and frost-days wait for the menu's answer with no prompt of their own.
          const shown = () => window.pageState.state(name) === 'reading' &&
            window.pageState.text(name) !== '';
          const frame = () => {
            if (shown()) requestAnimationFrame(() => resolve(performance.now()));
            else requestAnimationFrame(frame);
          };
          frame();
        }), program)));
        await page.close();
      }
      const prompt = median(firstPrompt);
      over ||= prompt > 500;
      console.log(`${program}: first prompt ${prompt} ms (budget 500 ms)`);
    }
    if (parts.includes('runs')) over = (await pageRuns(browser, url, folder, patience)) || over;
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  over ||= bytes > 2000000;
  if (parts.includes('audits')) over = (await audits()) || over;
  process.exit(over ? 1 : 0);
})();

// Lighthouse (the version pinned with the page's packages) over the site served on 127.0.0.1,
// gzip-compressed as most hosts serve text, in its desktop and its mobile emulation (a
// mid-range phone on a slow mobile network, with a processor 4 times slower), and once more on
// the phone from a host that does not compress: the four scores, the figures behind the
// performance score, and the audits that cost points. Then whether Chromium offers to install
// the page, once its service worker runs. True when a budget is missed: 100 in accessibility,
// best practices and SEO, 90 in mobile performance, and installable.
async function audits() {
  // Lighthouse is an ES module: imported by its file, found as the packages above are.
  const load = async (file) => (await import(pathToFileURL(require.resolve(file)))).default;
  const lighthouse = await load('lighthouse/core/index.js');
  const desktop = await load('lighthouse/core/config/desktop-config.js');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-audits-'));
  const server = await serve(site, {}, { compress: true });
  const plain = await serve(site);
  const browser = await launchChromium(puppeteer, folder);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  let over = false;
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const forms = [['desktop', desktop, url], ['mobile', undefined, url],
      ['mobile, uncompressed', undefined, `http://127.0.0.1:${plain.address().port}/index.html`]];
    for (const [form, config, address] of forms) {
      const { lhr } = await lighthouse(address, { port, logLevel: 'error', output: 'json',
        onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'] }, config);
      const score = (category) => Math.round(lhr.categories[category].score * 100);
      const figure = (audit) => lhr.audits[audit].displayValue;
      console.log(`lighthouse ${form}: performance ${score('performance')}, accessibility ` +
        `${score('accessibility')}, best practices ${score('best-practices')}, seo ${score('seo')}` +
        ` (first paint ${figure('first-contentful-paint')}, largest paint ` +
        `${figure('largest-contentful-paint')}, blocking ${figure('total-blocking-time')}, ` +
        `layout shift ${figure('cumulative-layout-shift')}, speed index ${figure('speed-index')})`);
      for (const category of Object.values(lhr.categories)) {
        for (const ref of category.auditRefs) {
          const audit = lhr.audits[ref.id];
          if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
            console.log(`  ${category.id}: ${ref.id} ${audit.score}` +
              (audit.displayValue ? ` (${audit.displayValue})` : ''));
          }
        }
      }
      over ||= ['accessibility', 'best-practices', 'seo'].some((category) => score(category) < 100);
      if (form === 'mobile') over ||= score('performance') < 90;
    }

    const page = await browser.newPage();
    await page.goto(url);
    const worker = await page.evaluate(() => 'serviceWorker' in navigator &&
      Promise.race([navigator.serviceWorker.ready.then(() => true),
        new Promise((resolve) => setTimeout(() => resolve(false), 10000))]));
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    const errors = installabilityErrors.map((error) => error.errorId);
    console.log(`installable: ${errors.length === 0 ? 'yes' : 'no (' + errors.join(', ') + ')'}` +
      `, service worker ${worker ? 'running' : 'missing'}`);
    over ||= errors.length > 0 || !worker;
  } finally {
    await browser.close();
    server.close();
    plain.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  return over;
}

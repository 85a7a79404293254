// Headless Chromium for the page's tests and its benchmark: Debian's chromium (or CHROMIUM),
// with a fresh profile in `folder` and nothing started that would reach out of this machine.
'use strict';
const path = require('path');

function launchChromium(puppeteer, folder) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--user-data-dir=' + path.join(folder, 'profile')],
  });
}

module.exports = { launchChromium };

// Writes the site's service worker, SITE_DIR/sw.js: sw.js of the source with the site's files
// (site-files.txt) in front, and a version drawn from their names and content, so that a build
// that changes any file has a cache of its own. Run once the site is complete (the programs
// too); a listed file that the site lacks, or a file of the site that is not listed, stops it.
//
//   node write-service-worker.js SITE_DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const [site] = process.argv.slice(2);
const page = path.join(__dirname, '..');  // web/, the page's own files
if (!site) {
  console.error('usage: node write-service-worker.js SITE_DIR');
  process.exit(2);
}
const files = fs.readFileSync(path.join(page, 'site-files.txt'), 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'));
const present = fs.readdirSync(site).filter((name) => name !== 'sw.js' &&
  fs.statSync(path.join(site, name)).isFile());
const missing = files.filter((name) => !present.includes(name));
const unlisted = present.filter((name) => !files.includes(name));
if (missing.length > 0 || unlisted.length > 0) {
  console.error(`${site}: ` + (missing.length > 0 ? `lacks ${missing.join(', ')}; ` : '') +
    (unlisted.length > 0 ? `holds ${unlisted.join(', ')}, not in site-files.txt` : ''));
  process.exit(1);
}
const hash = crypto.createHash('sha256');
for (const name of files) {
  hash.update(name + '\0');
  hash.update(fs.readFileSync(path.join(site, name)));
}
const entry = 'self.site = ' + JSON.stringify({ version: hash.digest('hex').slice(0, 16), files }) +
  ';\n';
const source = fs.readFileSync(path.join(page, 'sw.js'), 'utf8');
const strict = "'use strict';\n";
if (!source.includes(strict)) throw new Error('sw.js: no \'use strict\' line');
fs.writeFileSync(path.join(site, 'sw.js'), source.replace(strict, strict + entry));

// Assembles the page's part of the site: the page, its manifest and icons, the script that
// registers the service worker (sw.js, written later by service-worker.js), xterm.js and
// xterm-pty from node_modules, and examples.js, which carries the example data files (a page
// opened from disk may not fetch them).
//
//   node assemble.js SITE_DIR NODE_MODULES_DIR EXAMPLES_DIR
'use strict';
const fs = require('fs');
const path = require('path');

const [site, modules, examples] = process.argv.slice(2);
if (!examples) {
  console.error('usage: node assemble.js SITE_DIR NODE_MODULES_DIR EXAMPLES_DIR');
  process.exit(2);
}
fs.mkdirSync(site, { recursive: true });

function copy(from, name) {
  fs.copyFileSync(from, path.join(site, name));
}
copy(path.join(__dirname, 'index.html'), 'index.html');
for (const name of ['folder.js', 'session.js', 'terminal-size.js', 'screen-reader.js', 'page.js']) {
  copy(path.join(__dirname, name), name);
}
copy(path.join(__dirname, 'page.css'), 'page.css');
copy(path.join(__dirname, 'register.js'), 'register.js');
copy(path.join(__dirname, 'manifest.json'), 'manifest.json');
for (const size of [192, 512]) {
  fs.writeFileSync(path.join(site, `icon-${size}.png`), require('./icon').png(size));
}
copy(path.join(modules, '@xterm/xterm/lib/xterm.js'), 'xterm.js');
copy(path.join(modules, '@xterm/xterm/css/xterm.css'), 'xterm.css');
copy(path.join(modules, '@xterm/xterm/LICENSE'), 'xterm.LICENSE.txt');
copy(path.join(modules, 'xterm-pty/index.js'), 'xterm-pty.js');
copy(path.join(modules, 'xterm-pty/LICENSE.txt'), 'xterm-pty.LICENSE.txt');

// The source map comment would make the browser look for a file that is not shipped.
for (const name of ['xterm.js', 'xterm-pty.js']) {
  const file = path.join(site, name);
  const text = fs.readFileSync(file, 'utf8').replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
  fs.writeFileSync(file, text);
}

const files = {};
for (const name of fs.readdirSync(examples).sort()) {
  files[name] = fs.readFileSync(path.join(examples, name), 'utf8');
}
fs.writeFileSync(path.join(site, 'examples.js'),
  '// The example data files, in every program\'s folder from the start.\n' +
  'window.exampleFiles = ' + JSON.stringify(files, null, 1) + ';\n');

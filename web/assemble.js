// Assembles the page's part of the site: each file of site-files.txt but the programs' own,
// which their build puts there. The page, its manifest and icons, the script that registers the
// service worker (sw.js, written later by write-service-worker.js), xterm.js and xterm-pty from
// node_modules, and examples.js, which carries the example data files (a page opened from disk
// may not fetch them).
//
//   node assemble.js SITE_DIR NODE_MODULES_DIR EXAMPLES_DIR PROGRAM...
'use strict';
const fs = require('fs');
const path = require('path');

const [site, modules, examples, ...programs] = process.argv.slice(2);
if (programs.length === 0) {
  console.error('usage: node assemble.js SITE_DIR NODE_MODULES_DIR EXAMPLES_DIR PROGRAM...');
  process.exit(2);
}
fs.mkdirSync(site, { recursive: true });

// How each file is made: copied from here or from node_modules, or written.
const fromHere = (name) => () => fs.readFileSync(path.join(__dirname, name));
// The source map comment would make the browser look for a file that is not shipped.
const fromModules = (name, { script = false } = {}) => () => {
  const bytes = fs.readFileSync(path.join(modules, name));
  return script ? bytes.toString('utf8').replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n') : bytes;
};
const makers = {
  'xterm.js': fromModules('@xterm/xterm/lib/xterm.js', { script: true }),
  'xterm.css': fromModules('@xterm/xterm/css/xterm.css'),
  'xterm.LICENSE.txt': fromModules('@xterm/xterm/LICENSE'),
  'xterm-pty.js': fromModules('xterm-pty/index.js', { script: true }),
  'xterm-pty.LICENSE.txt': fromModules('xterm-pty/LICENSE.txt'),
  'icon-192.png': () => require('./icon').png(192),
  'icon-512.png': () => require('./icon').png(512),
  'examples.js': () => {
    const files = {};
    for (const name of fs.readdirSync(examples).sort()) {
      files[name] = fs.readFileSync(path.join(examples, name), 'utf8');
    }
    return '// The example data files, in every program\'s folder from the start.\n' +
      'window.exampleFiles = ' + JSON.stringify(files, null, 1) + ';\n';
  },
};

const listed = fs.readFileSync(path.join(__dirname, 'site-files.txt'), 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'));
const programFiles = programs.map((program) => program + '.js');
for (const name of programFiles) {
  if (!listed.includes(name)) throw new Error(`site-files.txt does not list ${name}`);
}
for (const name of listed) {
  if (programFiles.includes(name)) continue;
  fs.writeFileSync(path.join(site, name), (makers[name] || fromHere(name))());
}

// Assembles the page's part of the site: each file of site-files.txt but the programs' own,
// which their build puts there. The page, its manifest and icons, the script that registers the
// service worker (sw.js, written later by write-service-worker.js), xterm.js and xterm-pty from
// node_modules, examples.js, which carries the example data files (a page opened from disk
// may not fetch them), and programs.js, the build's programs with their factories' names. The
// page's menu (index.html) must offer exactly the build's programs, in their order.
//
//   node assemble.js SITE_DIR NODE_MODULES_DIR EXAMPLES_DIR PROGRAM=FACTORY...
'use strict';
const fs = require('fs');
const path = require('path');

const [site, modules, examples, ...pairs] = process.argv.slice(2);
const factories = pairs.map((pair) => pair.split('='));
if (factories.length === 0 || factories.some((pair) => pair.length !== 2)) {
  console.error('usage: node assemble.js SITE_DIR NODE_MODULES_DIR EXAMPLES_DIR ' +
    'PROGRAM=FACTORY...');
  process.exit(2);
}
const programs = factories.map(([program]) => program);
fs.mkdirSync(site, { recursive: true });

// How each file is made: copied from here or from node_modules, or written.
const page = path.join(__dirname, '..');  // web/, the page's own files
const fromHere = (name) => () => fs.readFileSync(path.join(page, name));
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
  'programs.js': () => '// The programs of this build, in the order of the page\'s menu: ' +
    'each one\'s name\n// (its PROGRAM.js) and the name of the factory that its script ' +
    'defines.\n\'use strict\';\n' +
    '/* exported builtPrograms */\nconst builtPrograms = ' +
    JSON.stringify(Object.fromEntries(factories), null, 1) + ';\n',
};

// The programs that the page's menu offers, in its order.
const offered = Array.from(fs.readFileSync(path.join(page, 'index.html'), 'utf8')
  .matchAll(/<a [^>]*data-program="([^"]+)"/g), (match) => match[1]);
if (offered.join(' ') !== programs.join(' ')) {
  throw new Error(`index.html offers ${offered.join(' ')}, the build makes ${programs.join(' ')}`);
}

const listed = fs.readFileSync(path.join(page, 'site-files.txt'), 'utf8').split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'));
const programFiles = programs.map((program) => program + '.js');
for (const name of programFiles) {
  if (!listed.includes(name)) throw new Error(`site-files.txt does not list ${name}`);
}
for (const name of listed) {
  if (programFiles.includes(name)) continue;
  fs.writeFileSync(path.join(site, name), (makers[name] || fromHere(name))());
}

// ESLint's recommended rules for the project's JavaScript, with the globals of where each file
// runs. ESLint and these packages are pinned in web/package-lock.json; `bash .ci/run lint`
// installs them with `npm ci` and runs ESLint with NODE_PATH at them.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  { ignores: ['build/'] },
  js.configs.recommended,
  {
    // The page's classic scripts share one scope with xterm.js and xterm-pty, loaded before them,
    // and with each other. Each one exposes one object, named at its top (/* exported */): any
    // other top-level declaration is an error here. What a script uses of the others', it names
    // there too (/* global */), and nothing else of theirs is defined for it: no-undef says that
    // none reads another's variables.
    files: ['web/*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser } },
    rules: { 'no-implicit-globals': ['error', { lexicalBindings: true }] },
  },
  {
    files: ['web/sw.js'],
    languageOptions: { globals: { ...globals.serviceworker } },
    rules: { 'no-implicit-globals': 'off' },
  },
  {
    // Node scripts: the build's, the tests' and the bench's, whose functions that run in the
    // page (page.evaluate) see the browser's globals.
    files: ['web/build/*.js', 'web/test/*.js', 'bench/web.js', 'eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The platform layer's web side, built by emscripten into each program's module, beside its
    // runtime: a library of imports (platform-web.js), code run before main (platform-web-pre.js),
    // whose functions the imports call, and the module's caller under node (platform-web-node.js).
    // They keep to ES5, which needs a name for every caught exception, used or not.
    files: ['common/platform-web*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser, ...globals.node,
        // emscripten's runtime
        Module: 'writable', mergeInto: 'readonly', LibraryManager: 'readonly',
        Asyncify: 'readonly', FS: 'readonly', HEAPU8: 'readonly', HEAP32: 'readonly',
        stackAlloc: 'readonly', allocateUTF8OnStack: 'readonly', getBinary: 'readonly',
        wasmBinaryFile: 'readonly', _scriptDir: 'readonly', thisProgram: 'readonly',
        ExitStatus: 'readonly', abort: 'readonly', err: 'readonly',
      },
    },
    rules: {
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      'no-empty': ['error', { allowEmptyCatch: true }],
    },
  },
  {
    files: ['common/platform-web.js'],
    languageOptions: {
      globals: { webProgram: 'readonly', webTakeInput: 'readonly', webOpenFile: 'readonly' },
    },
  },
  {
    files: ['common/platform-web-pre.js'],
    rules: {
      'no-unused-vars': ['error', {
        caughtErrors: 'none',
        varsIgnorePattern: '^(webTakeInput|webOpenFile)$',  // called by platform-web.js
      }],
    },
  },
];

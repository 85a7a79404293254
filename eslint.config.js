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
    // and with each other: each names what it declares for the others (/* exported */) and what
    // it uses of theirs (/* global */).
    files: ['web/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.browser, Terminal: 'readonly', openpty: 'readonly' },
    },
  },
  {
    files: ['web/sw.js'],
    languageOptions: { globals: { ...globals.serviceworker } },
  },
  {
    // Node scripts: the build's, the tests' and the bench's, whose functions that run in the
    // page (page.evaluate) see the browser's globals.
    files: ['web/assemble.js', 'web/icon.js', 'web/write-service-worker.js', 'web/test/*.js',
            'bench/web.js', 'eslint.config.js'],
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

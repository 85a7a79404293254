// A static server of the site on 127.0.0.1 for the page's tests and its benchmark, as a plain
// static host serves it: the files with their types, 404 for anything else, and the headers in
// `headers` (a content security policy, say) on every answer. With `compress`, text goes
// gzip-compressed to a browser that takes it, as most hosts send it. Resolves to the server once
// it listens; its port is server.address().port.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.txt': 'text/plain; charset=utf-8', '.png': 'image/png', '.wasm': 'application/wasm',
  '.json': 'application/json' };

const texts = new Set(['.html', '.js', '.css', '.txt', '.json']);

function serve(root, headers = {}, { compress = false } = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404, headers).end();
      return;
    }
    const type = types[path.extname(file)] || 'application/octet-stream';
    if (compress && texts.has(path.extname(file)) &&
      /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      response.writeHead(200, { ...headers, 'Content-Type': type, 'Content-Encoding': 'gzip',
        'Vary': 'Accept-Encoding' });
      response.end(zlib.gzipSync(fs.readFileSync(file)));
      return;
    }
    response.writeHead(200, { ...headers, 'Content-Type': type });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

// The content security policy that index.html declares, read from it: the tests serve the site
// with it as a header too, as a host that sends one does.
'use strict';
const fs = require('fs');
const path = require('path');

const page = fs.readFileSync(path.join(__dirname, '..', 'index.html'), 'utf8');
const declared = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(page);
module.exports = { policy: declared ? declared[1] : '' };

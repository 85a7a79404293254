// The page's icon as a PNG file, drawn here so that the source holds no image: a white prompt,
// "›_", on the page's blue, in a square that fills the whole image, as a phone's home screen
// wants it (it crops the corners to its own shape). The same size gives the same bytes.
//
//   require('./icon').png(size)   a Buffer
'use strict';
const zlib = require('zlib');

const blue = [0x1d, 0x5f, 0xa8];
const white = [0xff, 0xff, 0xff];

// Whether the point (x, y), in units of the image's side, is on the prompt: a chevron and an
// underscore, within the middle 60 % that a round crop keeps.
function onPrompt(x, y) {
  const stroke = 0.07;
  // The chevron: two strokes meeting at (0.45, 0.5), from (0.25, 0.3) and (0.25, 0.7).
  if (x >= 0.22 && x <= 0.47) {
    const rise = Math.abs(y - 0.5);
    const along = 0.45 - rise;  // where the stroke's centre line is for this height
    if (rise <= 0.22 && Math.abs(x - along) <= stroke * Math.SQRT2 / 2) return true;
  }
  // The underscore.
  return x >= 0.52 && x <= 0.78 && y >= 0.63 && y <= 0.63 + stroke;
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; ++bit) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png(size) {
  // Each row: the filter byte 0, then RGB pixels; 4 samples a pixel smooth the edges.
  const rows = Buffer.alloc(size * (1 + 3 * size));
  for (let y = 0; y < size; ++y) {
    const row = y * (1 + 3 * size);
    for (let x = 0; x < size; ++x) {
      let covered = 0;
      for (const [dx, dy] of [[0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]]) {
        if (onPrompt((x + dx) / size, (y + dy) / size)) ++covered;
      }
      for (let channel = 0; channel < 3; ++channel) {
        rows[row + 1 + 3 * x + channel] =
          Math.round((blue[channel] * (4 - covered) + white[channel] * covered) / 4);
      }
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0))]);
}

module.exports = { png };

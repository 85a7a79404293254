// The page's icon as a PNG file, drawn here so that the source holds no image: a white prompt,
// "›_", on the page's blue, in a square that fills the whole image, as a phone's home screen
// wants it (it crops the corners to its own shape). The same size gives the same bytes. The
// Windows programs carry the same icon, as an .ico file of several sizes that the build makes.
//
//   require('./icon').png(size)    a Buffer
//   require('./icon').ico(sizes)   a Buffer: an .ico file holding a PNG image of each size
//   node icon.js FILE.ico          writes the Windows programs' icon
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

// An .ico file: a header, an entry for each image (its size, 0 standing for 256, and where its
// bytes lie), then the images, each a PNG file, as Windows has read them since Vista.
function ico(sizes) {
  const images = sizes.map(png);
  const header = Buffer.alloc(6 + 16 * sizes.length);
  header.writeUInt16LE(1, 2);  // an icon, not a cursor
  header.writeUInt16LE(sizes.length, 4);
  let offset = header.length;
  sizes.forEach((size, index) => {
    const entry = 6 + 16 * index;
    header[entry] = header[entry + 1] = size % 256;
    header.writeUInt16LE(1, entry + 4);  // colour planes
    header.writeUInt16LE(24, entry + 6);  // bits per pixel: RGB
    header.writeUInt32LE(images[index].length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += images[index].length;
  });
  return Buffer.concat([header, ...images]);
}

// The sizes that Windows shows a program's icon at: the taskbar, Explorer's views, the Start
// menu's tiles.
const windowsSizes = [16, 24, 32, 48, 256];

if (require.main === module) {
  require('fs').writeFileSync(process.argv[2], ico(windowsSizes));
}

module.exports = { png, ico };

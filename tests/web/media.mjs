// The two files the web pass compares the page with: intro_capture's PNG pictures and
// intro_song's 32-bit float WAV.
import fs from 'node:fs';
import zlib from 'node:zlib';

// An 8-bit RGB or RGBA PNG without interlacing, as { width, height, rgb } (3 bytes a pixel).
export function readPng(file) {
  const data = fs.readFileSync(file);
  if (data.subarray(0, 8).toString('latin1') !== '\x89PNG\r\n\x1a\n') {
    throw new Error(`${file}: not a PNG file`);
  }
  let header = null;
  const chunks = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const kind = data.subarray(at + 4, at + 8).toString('latin1');
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') header = body;
    if (kind === 'IDAT') chunks.push(body);
    at += 12 + length;
  }
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const channels = { 2: 3, 6: 4 }[header[9]];
  if (header[8] !== 8 || !channels || header[12] !== 0) {
    throw new Error(`${file}: only 8-bit RGB or RGBA pictures without interlacing are read`);
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? line[x - channels] : 0;
      const up = previous[x];
      const upLeft = x >= channels ? previous[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[x] = (line[x] + predictor) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    }
    previous = line;
  }
  return { width, height, rgb };
}

// The samples of a 32-bit float WAV (format 3), interleaved as stored, and its frame rate.
export function readFloatWav(file) {
  const data = fs.readFileSync(file);
  if (data.toString('latin1', 0, 4) !== 'RIFF' || data.toString('latin1', 8, 12) !== 'WAVE') {
    throw new Error(`${file}: not a WAV file`);
  }
  let format = 0;
  let rate = 0;
  for (let at = 12; at + 8 <= data.length;) {
    const kind = data.toString('latin1', at, at + 4);
    const length = data.readUInt32LE(at + 4);
    if (kind === 'fmt ') {
      format = data.readUInt16LE(at + 8);
      rate = data.readUInt32LE(at + 12);
    }
    if (kind === 'data') {
      if (format !== 3) throw new Error(`${file}: not 32-bit float samples`);
      const bytes = data.subarray(at + 8, at + 8 + length);
      const samples =
        new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + length));
      return { samples, rate };
    }
    at += 8 + length + (length & 1);
  }
  throw new Error(`${file}: no samples`);
}

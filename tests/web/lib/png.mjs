// Just enough PNG for the screenshot comparisons: decoding what Chromium writes (8-bit grey,
// grey+alpha, RGB, palette or RGBA, not interlaced) into RGBA pixels, encoding RGBA pixels back,
// box downscaling and a tolerant pixel comparison. Node's zlib does the inflating.
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };

// An image is { width, height, data } with data holding width*height RGBA pixels, row by row.
export function decodePng(buffer, name = 'PNG') {
  const fail = (what) => {
    throw new Error(`${name}: ${what}`);
  };
  if (buffer.length < 8 || !buffer.subarray(0, 8).equals(SIGNATURE)) fail('not a PNG file (bad signature)');
  let offset = 8;
  let header = null;
  let palette = null;
  let transparency = null;
  const idat = [];
  while (offset + 8 <= buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (body.length !== length) fail(`chunk ${type} at byte ${offset} runs past the end of the file`);
    offset += 12 + length;
    if (type === 'IHDR') {
      header = {
        width: body.readUInt32BE(0),
        height: body.readUInt32BE(4),
        depth: body[8],
        colour: body[9],
        interlace: body[12],
      };
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'tRNS') {
      transparency = body;
    } else if (type === 'IDAT') {
      idat.push(body);
    } else if (type === 'IEND') {
      break;
    }
  }
  if (!header) fail('no IHDR chunk');
  const { width, height, depth, colour, interlace } = header;
  const channels = CHANNELS[colour];
  if (channels === undefined) fail(`colour type ${colour} is not one PNG defines`);
  if (depth !== 8) fail(`bit depth ${depth}: only 8-bit images are read`);
  if (interlace !== 0) fail('interlaced images are not read');
  if (colour === 3 && !palette) fail('palette image without a PLTE chunk');
  if (idat.length === 0) fail('no IDAT chunk');

  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  if (raw.length < (stride + 1) * height) {
    fail(`image data holds ${raw.length} bytes, ${(stride + 1) * height} expected for ${width}x${height}`);
  }
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      let v;
      switch (filter) {
        case 0: v = src[i]; break;
        case 1: v = src[i] + a; break;
        case 2: v = src[i] + b; break;
        case 3: v = src[i] + ((a + b) >> 1); break;
        case 4: {
          const p = a + b - c;
          const pa = Math.abs(p - a);
          const pb = Math.abs(p - b);
          const pc = Math.abs(p - c);
          v = src[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
          break;
        }
        default: fail(`row ${y} has filter type ${filter}; PNG defines 0 to 4`);
      }
      out[i] = v & 0xff;
    }
  }

  const data = new Uint8Array(width * height * 4);
  for (let p = 0; p < width * height; ++p) {
    const s = p * channels;
    const d = p * 4;
    if (colour === 6) {
      data[d] = rows[s]; data[d + 1] = rows[s + 1]; data[d + 2] = rows[s + 2]; data[d + 3] = rows[s + 3];
    } else if (colour === 2) {
      data[d] = rows[s]; data[d + 1] = rows[s + 1]; data[d + 2] = rows[s + 2]; data[d + 3] = 255;
    } else if (colour === 0 || colour === 4) {
      data[d] = data[d + 1] = data[d + 2] = rows[s];
      data[d + 3] = colour === 4 ? rows[s + 1] : 255;
    } else {
      const index = rows[s];
      if (index * 3 + 2 >= palette.length) fail(`pixel ${p} uses palette entry ${index}, past the palette's end`);
      data[d] = palette[index * 3]; data[d + 1] = palette[index * 3 + 1]; data[d + 2] = palette[index * 3 + 2];
      data[d + 3] = transparency && index < transparency.length ? transparency[index] : 255;
    }
  }
  return { width, height, data };
}

function chunk(type, body) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), body]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(zlib.crc32(typed) >>> 0);
  return Buffer.concat([length, typed, crc]);
}

// RGBA 8-bit, every row with filter 0: small enough for the references, which are small images.
export function encodePng({ width, height, data }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 6;
  const raw = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y) {
    Buffer.from(data.buffer, data.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  }
  return Buffer.concat([
    SIGNATURE,
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Each output pixel is the mean of a factor x factor block; a partial block at the right or bottom
// edge is dropped.
export function downscale(image, factor) {
  const width = Math.floor(image.width / factor);
  const height = Math.floor(image.height / factor);
  const data = new Uint8Array(width * height * 4);
  const n = factor * factor;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      for (let ch = 0; ch < 4; ++ch) {
        let sum = 0;
        for (let dy = 0; dy < factor; ++dy) {
          const row = (y * factor + dy) * image.width;
          for (let dx = 0; dx < factor; ++dx) sum += image.data[(row + x * factor + dx) * 4 + ch];
        }
        data[(y * width + x) * 4 + ch] = Math.round(sum / n);
      }
    }
  }
  return { width, height, data };
}

// A pixel differs when any colour channel is more than `threshold` (0-255) apart. Returns the share
// of differing pixels and a diff image: differing pixels in red over a faded copy of `actual`.
export function compareImages(actual, expected, threshold) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return { sizeMismatch: true, share: 1, diff: null };
  }
  const diff = new Uint8Array(actual.data.length);
  let differing = 0;
  const pixels = actual.width * actual.height;
  for (let p = 0; p < pixels; ++p) {
    const i = p * 4;
    let worst = 0;
    for (let ch = 0; ch < 3; ++ch) worst = Math.max(worst, Math.abs(actual.data[i + ch] - expected.data[i + ch]));
    if (worst > threshold) {
      ++differing;
      diff[i] = 255; diff[i + 1] = 0; diff[i + 2] = 0;
    } else {
      const grey = (actual.data[i] + actual.data[i + 1] + actual.data[i + 2]) / 3;
      diff[i] = diff[i + 1] = diff[i + 2] = Math.round(160 + grey * 0.35);
    }
    diff[i + 3] = 255;
  }
  return {
    sizeMismatch: false,
    share: differing / pixels,
    diff: { width: actual.width, height: actual.height, data: diff },
  };
}

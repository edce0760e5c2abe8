// Decodes the PNGs the test meets into RGBA: Chromium's screenshots (8-bit
// RGB or RGBA) and the capture tool's frames and the page's screenshots
// (8-bit indexed with PLTE).
import { inflateSync } from 'node:zlib';

export function decodePng(buf) {
  const sig = [137, 80, 78, 71, 13, 10, 26, 10];
  if (buf.length < 8 || sig.some((v, i) => buf[i] !== v)) throw new Error('not a PNG');
  let width = 0, height = 0, depth = 0, type = 0, palette = null;
  const idat = [];
  for (let p = 8; p + 8 <= buf.length;) {
    const len = buf.readUInt32BE(p);
    const name = buf.toString('latin1', p + 4, p + 8);
    const data = buf.subarray(p + 8, p + 8 + len);
    if (name === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      type = data[9];
      if (data[12] !== 0) throw new Error('interlaced PNG');
    } else if (name === 'PLTE') palette = data;
    else if (name === 'IDAT') idat.push(data);
    else if (name === 'IEND') break;
    p += 12 + len;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  if (depth !== 8 || !channels || (type === 3 && !palette)) throw new Error(`PNG type ${type}/${depth} not handled`);
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = px.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? px.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = up ? up[i] : 0;
      const c = up && i >= channels ? up[i - channels] : 0;
      let v = src[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`PNG filter ${filter}`);
      row[i] = v & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    let r, g, b, al = 255;
    if (type === 3) [r, g, b] = palette.subarray(3 * px[i], 3 * px[i] + 3);
    else if (type === 0 || type === 4) {
      r = g = b = px[i * channels];
      if (type === 4) al = px[i * channels + 1];
    } else {
      [r, g, b] = px.subarray(i * channels, i * channels + 3);
      if (type === 6) al = px[i * channels + 3];
    }
    rgba.set([r, g, b, al], 4 * i);
  }
  // An indexed file's own indices and palette too, as stored.
  return { width, height, rgba, indices: type === 3 ? px : null, palette: type === 3 ? Buffer.from(palette) : null };
}

// The pixel size a picture declares, read from its header without decoding it, mirroring the back
// end's reader: PNG (IHDR), JPEG (the first SOFn), GIF (the logical screen), WebP (VP8, VP8L,
// VP8X), BMP (core and info headers) and ICO/CUR (the largest entry; an embedded PNG by its own
// IHDR). Recognised by content, whatever type the picture is labelled with. Every read is
// bounds-checked; bytes that are none of these, or whose header is cut short or inconsistent,
// have no size (null). The work is bounded by the bytes read, never by what they claim.

/** Random access to a picture's bytes; `read` answers null past the end. */
export interface ByteSource {
  readonly length: number;
  read(offset: number, count: number): Uint8Array | null;
}

export interface PictureSize {
  width: number;
  height: number;
}

/** A picture over this many pixels is never decoded (about 190 MiB of 32-bit pixels). */
export const MAX_PICTURE_PIXELS = 50_000_000;

class Reader {
  constructor(
    readonly src: ByteSource,
    readonly base = 0,
  ) {}
  at(offset: number): Reader {
    return new Reader(this.src, this.base + offset);
  }
  bytes(offset: number, count: number): Uint8Array | null {
    if (offset < 0 || this.base + offset + count > this.src.length) return null;
    const b = this.src.read(this.base + offset, count);
    return b && b.length === count ? b : null;
  }
  starts(offset: number, text: string): boolean {
    const b = this.bytes(offset, text.length);
    return b !== null && [...text].every((c, i) => b[i] === c.charCodeAt(0));
  }
  u8(offset: number): number | null {
    return this.bytes(offset, 1)?.[0] ?? null;
  }
  be16(offset: number): number | null {
    const b = this.bytes(offset, 2);
    return b && (b[0]! << 8) | b[1]!;
  }
  be32(offset: number): number | null {
    const b = this.bytes(offset, 4);
    return b && ((b[0]! << 24) | (b[1]! << 16) | (b[2]! << 8) | b[3]!) >>> 0;
  }
  le16(offset: number): number | null {
    const b = this.bytes(offset, 2);
    return b && b[0]! | (b[1]! << 8);
  }
  le24(offset: number): number | null {
    const b = this.bytes(offset, 3);
    return b && b[0]! | (b[1]! << 8) | (b[2]! << 16);
  }
  le32(offset: number): number | null {
    const b = this.bytes(offset, 4);
    return b && (b[0]! | (b[1]! << 8) | (b[2]! << 16) | (b[3]! << 24)) >>> 0;
  }
}

function sized(width: number | null, height: number | null): PictureSize | null {
  return width && height ? { width, height } : null;
}

function png(r: Reader): PictureSize | null {
  if (!r.starts(0, "\x89PNG\r\n\x1a\n") || !r.starts(12, "IHDR")) return null;
  return sized(r.be32(16), r.be32(20));
}

// Markers without a length: TEM, RST0–7, SOI. Frames: SOF0–SOF15 but DHT (C4), JPG (C8), DAC (CC).
const standalone = (m: number) => m === 0x01 || (m >= 0xd0 && m <= 0xd8);
const frame = (m: number) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;

function jpeg(r: Reader): PictureSize | null {
  if (!r.starts(0, "\xff\xd8")) return null;
  // Each step moves on by at least one byte, so the walk ends within the bytes.
  for (let at = 2; at + 2 <= r.src.length - r.base;) {
    if (r.u8(at) !== 0xff) return null;
    const marker = r.u8(at + 1)!;
    if (marker === 0xff) at += 1;
    else if (standalone(marker)) at += 2;
    else if (marker === 0xd9 || marker === 0xda)
      return null; // end, or scan data before any frame
    else {
      const length = r.be16(at + 2);
      if (length === null || length < 2) return null;
      if (frame(marker)) return sized(r.be16(at + 7), r.be16(at + 5)); // a height of 0 comes later (DNL): unknown
      at += 2 + length;
    }
  }
  return null;
}

function gif(r: Reader): PictureSize | null {
  if (!r.starts(0, "GIF87a") && !r.starts(0, "GIF89a")) return null;
  return sized(r.le16(6), r.le16(8));
}

function webp(r: Reader): PictureSize | null {
  if (!r.starts(0, "RIFF") || !r.starts(8, "WEBP")) return null;
  if (r.starts(12, "VP8X")) {
    const w = r.le24(24),
      h = r.le24(27);
    return w === null || h === null ? null : sized(w + 1, h + 1);
  }
  if (r.starts(12, "VP8L")) {
    const bits = r.le32(21);
    return bits === null || r.u8(20) !== 0x2f ? null : sized((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1);
  }
  if (r.starts(12, "VP8 ")) {
    if (!r.starts(23, "\x9d\x01\x2a")) return null;
    const w = r.le16(26),
      h = r.le16(28);
    return w === null || h === null ? null : sized(w & 0x3fff, h & 0x3fff);
  }
  return null;
}

// A device-independent bitmap's header; `stacked` halves the height (an icon's mask lies below its colours).
function dib(r: Reader, stacked: boolean): PictureSize | null {
  const header = r.le32(0);
  let width: number | null, height: number | null;
  if (header === 12) [width, height] = [r.le16(4), r.le16(6)];
  else if (header !== null && header >= 40 && header <= 256) {
    const w = r.le32(4),
      h = r.le32(8);
    [width, height] = [w === null ? null : w | 0, h === null ? null : Math.abs(h | 0)]; // negative: top-down rows
  } else return null;
  if (width === null || height === null || width <= 0) return null;
  return sized(width, stacked ? Math.floor(height / 2) : height);
}

function bmp(r: Reader): PictureSize | null {
  return r.starts(0, "BM") ? dib(r.at(14), false) : null;
}

// The largest image of an icon by its own header; any entry that cannot be read makes the icon unknown.
function ico(r: Reader): PictureSize | null {
  if (!r.starts(0, "\0\0\x01\0") && !r.starts(0, "\0\0\x02\0")) return null;
  const count = r.le16(4) ?? 0;
  if (count === 0 || r.bytes(6, count * 16) === null) return null;
  let largest: PictureSize | null = null;
  for (let i = 0; i < count; i++) {
    const offset = r.le32(6 + i * 16 + 12)!;
    const image = r.at(offset);
    const size = image.starts(0, "\x89PNG") ? png(image) : dib(image, true);
    if (!size) return null;
    if (!largest || size.width * size.height > largest.width * largest.height) largest = size;
  }
  return largest;
}

/** The size the picture's header declares, or null (see the top of this file). */
export function readPictureSize(src: ByteSource): PictureSize | null {
  const r = new Reader(src);
  for (const reader of [png, jpeg, gif, webp, bmp, ico]) {
    const size = reader(r);
    if (size) return size;
  }
  return null;
}

/** The bytes of a whole file or of its first part. */
export function arraySource(bytes: Uint8Array): ByteSource {
  return { length: bytes.length, read: (offset, count) => bytes.subarray(offset, offset + count) };
}

const B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const B64_VALUE = new Map([...B64].map((c, i) => [c.charCodeAt(0), i]));

/**
 * The bytes a standard Base64 text stands for, decoded only where read: reading the header of a
 * picture held as a data URL costs a few groups of four characters, however long the text.
 * `start` is where the Base64 begins in `text`. A read over a character that is not Base64
 * answers null.
 */
export function base64Source(text: string, start = 0): ByteSource {
  let chars = text.length - start;
  while (chars > 0 && text.charCodeAt(start + chars - 1) === 61 /* = */) chars--;
  const length = Math.floor((chars * 3) / 4);
  return {
    length,
    read(offset, count) {
      if (offset < 0 || offset + count > length) return null;
      const out = new Uint8Array(count);
      for (let i = 0; i < count; i++) {
        const byte = offset + i,
          group = start + Math.floor(byte / 3) * 4,
          k = byte % 3;
        const a = B64_VALUE.get(text.charCodeAt(group + k)),
          b = B64_VALUE.get(text.charCodeAt(group + k + 1));
        if (a === undefined || b === undefined) return null;
        out[i] = ((a << (2 + 2 * k)) | (b >> (4 - 2 * k))) & 0xff;
      }
      return out;
    },
  };
}

// The first bytes of picture files of a given size, as the page holds pictures: Base64 and data
// URLs. Only the header fields are meaningful.

const be32 = (v: number) => [(v >>> 24) & 255, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];

/** Signature and IHDR (8-bit RGBA) of a PNG of `width` × `height`. */
export function pngHeader(width: number, height: number): Uint8Array {
  const sig = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  return Uint8Array.from([...sig, ...be32(13), ...[..."IHDR"].map((c) => c.charCodeAt(0)), ...be32(width), ...be32(height), 8, 6, 0, 0, 0, 0, 0, 0, 0]);
}

export function base64Of(bytes: Uint8Array): string {
  return btoa(String.fromCharCode(...bytes));
}

/** A PNG of `width` × `height` as bare Base64 (what `get_asset` answers). */
export const pngBase64 = (width: number, height: number): string => base64Of(pngHeader(width, height));

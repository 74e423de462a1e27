import { describe, expect, it } from "vitest";
import { checkPicture, pictureRefusal } from "../../src/pictures/check";
import { arraySource, base64Source, readPictureSize } from "../../src/pictures/header";
import { base64Of, pngHeader } from "../support/pictures";

const bytes = (...parts: (number[] | string | Uint8Array)[]): Uint8Array =>
  Uint8Array.from(parts.flatMap((p) => (typeof p === "string" ? [...p].map((c) => c.charCodeAt(0)) : [...p])));
const be16 = (v: number) => [(v >> 8) & 255, v & 255];
const le16 = (v: number) => [v & 255, (v >> 8) & 255];
const le24 = (v: number) => [v & 255, (v >> 8) & 255, (v >> 16) & 255];
const le32 = (v: number) => [...le16(v & 0xffff), ...le16(v >>> 16)];

const segment = (marker: number, body: number[]) => [0xff, marker, ...be16(body.length + 2), ...body];
const sof = (marker: number, w: number, h: number) => segment(marker, [8, ...be16(h), ...be16(w), 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]);
const SOI = [0xff, 0xd8];
const riff = (chunk: Uint8Array) => bytes("RIFF", le32(chunk.length + 4), "WEBP", chunk);
const dib = (w: number, h: number) => [...le32(40), ...le32(w >>> 0), ...le32(h >>> 0), ...new Array(28).fill(0)];
const bmp = (w: number, h: number) => bytes("BM", new Array(12).fill(0), dib(w, h));
function ico(images: Uint8Array[]): Uint8Array {
  const dir: number[] = [0, 0, 1, 0, ...le16(images.length)];
  let offset = 6 + 16 * images.length;
  for (const image of images) {
    dir.push(0, 0, 0, 0, ...le16(1), ...le16(32), ...le32(image.length), ...le32(offset));
    offset += image.length;
  }
  return bytes(dir, ...images);
}

const comments = Array.from({ length: 30_000 }, () => segment(0xfe, [])).flat();

describe("a picture's size read from its header", () => {
  it.each<[string, Uint8Array, number, number]>([
    ["png", pngHeader(23_000, 23_000), 23_000, 23_000],
    [
      "jpeg after APP0 and DQT",
      bytes(
        SOI,
        segment(
          0xe0,
          [..."JFIF"].map((c) => c.charCodeAt(0)),
        ),
        segment(0xdb, new Array(65).fill(0)),
        sof(0xc0, 640, 480),
      ),
      640,
      480,
    ],
    ["jpeg progressive", bytes(SOI, sof(0xc2, 65_535, 65_535)), 65_535, 65_535],
    ["jpeg with fill bytes, restart markers and a DHT", bytes(SOI, [0xff, 0xff, 0xff, 0xd0], segment(0xc4, [1, 2]), sof(0xc1, 3, 4)), 3, 4],
    ["jpeg after 30,000 comments", bytes(SOI, comments, sof(0xc0, 8, 8)), 8, 8],
    ["gif", bytes("GIF89a", le16(65_535), le16(65_535)), 65_535, 65_535],
    ["webp extended", riff(bytes("VP8X", le32(10), [0, 0, 0, 0], le24(16_383), le24(16_383))), 16_384, 16_384],
    ["webp lossless", riff(bytes("VP8L", le32(5), [0x2f], le32(16_383 | (2 << 14)))), 16_384, 3],
    ["webp lossy", riff(bytes("VP8 ", le32(10), [0x9d, 1, 0, 0x9d, 1, 0x2a], le16(1920), le16(1080))), 1920, 1080],
    ["bmp top-down", bmp(800, -600), 800, 600],
    ["bmp core header", bytes("BM", new Array(12).fill(0), le32(12), le16(20), le16(10)), 20, 10],
    ["ico: the largest entry, an embedded png by its own header", ico([bytes(dib(16, 32)), pngHeader(30_000, 30_000)]), 30_000, 30_000],
  ])("%s", (_, data, width, height) => {
    expect(readPictureSize(arraySource(data))).toEqual({ width, height });
    expect(readPictureSize(base64Source(base64Of(data)))).toEqual({ width, height });
  });

  const png = pngHeader(23_000, 23_000);
  it.each<[string, Uint8Array]>([
    ["nothing", bytes()],
    ["text", bytes("hello")],
    ["png cut in its height", png.subarray(0, 22)],
    ["png of zero width", pngHeader(0, 5)],
    ["jpeg cut in its frame header", bytes(SOI, sof(0xc0, 640, 480)).subarray(0, 8)],
    ["jpeg with scan data before any frame", bytes(SOI, segment(0xda, [1]), sof(0xc0, 1, 1))],
    ["jpeg of a height given later", bytes(SOI, sof(0xc0, 640, 0))],
    ["jpeg segment length below two", bytes(SOI, [0xff, 0xe0, 0, 1], sof(0xc0, 1, 1))],
    ["jpeg segment reaching past the end", bytes(SOI, [0xff, 0xe0, 0xff, 0xff, 0])],
    [
      "jpeg of restart markers only",
      bytes(
        SOI,
        new Array(20_000).fill(0).map((_, i) => (i % 2 ? 0xd0 : 0xff)),
      ),
    ],
    ["gif cut short", bytes("GIF89a", [1])],
    ["webp of an unknown chunk", riff(bytes("VP8Q", le32(10), new Array(10).fill(0)))],
    ["webp lossless without its signature", riff(bytes("VP8L", le32(5), [0x2e], le32(0)))],
    ["bmp of negative width", bmp(-5, 10)],
    ["ico whose entry points past the end", bytes([0, 0, 1, 0], le16(1), [0, 0, 0, 0], le16(1), le16(32), le32(40), le32(0xfffffff0))],
    ["ico claiming more entries than it holds", bytes([0, 0, 1, 0], le16(65_535), new Array(32).fill(0))],
  ])("%s: no size", (_, data) => {
    expect(readPictureSize(arraySource(data))).toBeNull();
    expect(readPictureSize(base64Source(base64Of(data)))).toBeNull();
  });

  it("reads Base64 only where asked, and a character that is not Base64 there gives nothing", () => {
    const text = base64Of(pngHeader(7, 9)) + "!".repeat(1_000_000);
    expect(readPictureSize(base64Source(text))).toEqual({ width: 7, height: 9 });
    expect(readPictureSize(base64Source("iVBORw0K!!!!" + base64Of(pngHeader(1, 1)).slice(12)))).toBeNull();
  });
});

describe("which pictures are decoded", () => {
  const url = (type: string, data: Uint8Array) => `data:${type};base64,${base64Of(data)}`;
  it.each<[string, string, string]>([
    ["a png within the limit", url("image/png", pngHeader(10_000, 5_000)), "shown"],
    ["a png labelled as jpeg", url("image/jpeg", pngHeader(640, 480)), "shown"],
    ["bare Base64 from the asset library", base64Of(pngHeader(200, 200)), "shown"],
    ["svg, drawn at the size shown", "data:image/svg+xml;base64,PHN2Zz4=", "shown"],
    ["svg as text", "data:image/svg+xml,%3Csvg%3E", "shown"],
    ["one pixel over the limit", url("image/png", pngHeader(50_000_001, 1)), "tooLarge"],
    ["23000 × 23000", url("image/png", pngHeader(23_000, 23_000)), "tooLarge"],
    ["bytes of no known picture", url("image/avif", bytes("....ftypavif")), "unreadable"],
    ["a raster picture not in Base64", "data:image/png,abc", "unreadable"],
    ["no comma", "data:image/png;base64", "unreadable"],
  ])("%s: %s", (_, value, kind) => {
    expect(checkPicture(value).kind).toBe(kind);
  });

  it("refuses an upload over the limit by its name and size, and nothing else", () => {
    expect(pictureRefusal("大图.png", url("image/png", pngHeader(23_000, 23_000)))).toBe("图片 大图.png 的尺寸 23000 × 23000 像素超出上限（最多 5000 万像素）");
    expect(pictureRefusal("a.png", url("image/png", pngHeader(100, 100)))).toBeNull();
    expect(pictureRefusal("a.png", "data:image/png;base64,AAAA")).toBeNull();
  });
});

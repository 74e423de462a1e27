// The asset store's limits, known to the page so that a file over one is refused before it is
// read (a 45 MB picture would otherwise be read and sent whole just to be refused). The checks
// run in the back end's order (kind, size of the kind, the card's total) and answer with the back
// end's own texts, so a refusal reads the same whichever side makes it. What the page cannot
// know (the exact type list, the stored index) stays the back end's to refuse.
import { CARD_QUOTA_BYTES, MIB, mib } from "./size";

interface Kind {
  prefix: string;
  limit: number;
  word: string;
}

const KINDS: readonly Kind[] = [
  { prefix: "image/", limit: 2 * MIB, word: "图片" },
  { prefix: "video/", limit: 15 * MIB, word: "视频" },
  { prefix: "audio/", limit: 5 * MIB, word: "音频" },
];

/** The back end's refusal of a file of `size` bytes sent as `mimeType`, by its kind and that kind's limit; else null. */
export function fileRefusal(mimeType: string, size: number): string | null {
  const kind = KINDS.find((k) => mimeType.startsWith(k.prefix));
  if (!kind) return `不支持的 MIME 类型: ${mimeType}`;
  if (size > kind.limit) return `文件大小 ${mib(size)}MB 超出${kind.word}类型限制 ${kind.limit / MIB}MB`;
  return null;
}

/**
 * The back end's refusal of an upload of `size` bytes sent as `mimeType` to a card whose assets
 * add up to `total` bytes (null when the page does not know it), else null.
 */
export function uploadRefusal(mimeType: string, size: number, total: number | null): string | null {
  const refusal = fileRefusal(mimeType, size);
  if (refusal !== null) return refusal;
  if (total !== null && total + size > CARD_QUOTA_BYTES) return `卡片素材总大小 ${mib(total + size)}MB 超出限制 50MB`;
  return null;
}

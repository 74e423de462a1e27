// The asset store's limits, known to the page so that a file over one is refused before it is
// read (a 45 MB picture would otherwise be read and sent whole just to be refused). The kinds and
// the refusals' texts are the back end's own (failures/texts.gen.ts), and the checks run in its
// order (kind, size of the kind, the card's total), so a refusal reads the same whichever side
// makes it. What the page cannot know (the stored index) stays the back end's to refuse.
import { fill } from "../failures/parts";
import { ASSET_KINDS, FAILURE_TEXTS } from "../failures/texts.gen";
import { CARD_QUOTA_BYTES, mib } from "./size";

/** The back end's refusal of a file of `size` bytes sent as `mimeType`, by its kind and that kind's limit; else null. */
export function fileRefusal(mimeType: string, size: number): string | null {
  const kind = ASSET_KINDS.find((k) => mimeType.startsWith(k.prefix));
  if (!kind) return fill(FAILURE_TEXTS.unsupportedMime, mimeType);
  if (size > kind.limit) return fill(FAILURE_TEXTS.fileTooLarge, mib(size), kind.word, kind.limitMib);
  return null;
}

/**
 * The back end's refusal of an upload of `size` bytes sent as `mimeType` to a card whose assets
 * add up to `total` bytes (null when the page does not know it), else null.
 */
export function uploadRefusal(mimeType: string, size: number, total: number | null): string | null {
  const refusal = fileRefusal(mimeType, size);
  if (refusal !== null) return refusal;
  if (total !== null && total + size > CARD_QUOTA_BYTES) return fill(FAILURE_TEXTS.cardQuota, mib(total + size));
  return null;
}

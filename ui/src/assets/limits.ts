// The asset store's limits, known to the page so that a file over one is refused before it is
// read (a 45 MiB picture would otherwise be read and sent whole just to be refused). The kinds are
// the back end's own (failures/texts.gen.ts), and the checks run in its order (kind, size of the
// kind, the card's total). A type of no known kind is refused with the back end's own text; a size
// is refused in the interface's language, in MiB as the page states the limits. What the page
// cannot know (the stored index) stays the back end's to refuse.
import { fill } from "../failures/parts";
import { ASSET_KINDS, FAILURE_TEXTS } from "../failures/texts.gen";
import { t } from "../i18n";
import { CARD_QUOTA_BYTES, mibText } from "./size";

/** The interface's word for the files of a kind, by the kind's prefix. */
const KIND_WORDS = { "image/": "assets.kindLimit.image", "video/": "assets.kindLimit.video", "audio/": "assets.kindLimit.audio" } as const;

/** The refusal of a file of `size` bytes sent as `mimeType`, by its kind and that kind's limit; else null. */
export function fileRefusal(mimeType: string, size: number): string | null {
  const kind = ASSET_KINDS.find((k) => mimeType.startsWith(k.prefix));
  if (!kind) return fill(FAILURE_TEXTS.unsupportedMime, mimeType);
  if (size > kind.limit) return t("assets.tooLarge", { size: mibText(size, "up"), kind: t(KIND_WORDS[kind.prefix]), limit: mibText(kind.limit) });
  return null;
}

/**
 * The refusal of an upload of `size` bytes sent as `mimeType` to a card whose assets add up to
 * `total` bytes (null when the page does not know it), else null.
 */
export function uploadRefusal(mimeType: string, size: number, total: number | null): string | null {
  const refusal = fileRefusal(mimeType, size);
  if (refusal !== null) return refusal;
  if (total !== null && total + size > CARD_QUOTA_BYTES) return t("assets.overQuota", { size: mibText(total + size, "up"), limit: mibText(CARD_QUOTA_BYTES) });
  return null;
}

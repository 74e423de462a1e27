// Whether a picture held as text (a data URL, or an asset's bare Base64, shown as PNG) may be
// handed to the engine to decode: only a raster picture whose header declares at most
// MAX_PICTURE_PIXELS, or an SVG (drawn at the size it is shown). Anything else is withheld, the
// card's text untouched, and a short note stands in its place.
import { t } from "../i18n";
import { avatarSrc } from "../play/display";
import { base64Source, MAX_PICTURE_PIXELS, readPictureSize, type PictureSize } from "./header";

export type PictureCheck = { kind: "shown"; src: string } | { kind: "tooLarge"; size: PictureSize } | { kind: "unreadable" };

const SVG = "image/svg+xml";

/** The check of a non-empty picture value (see the top of this file). */
export function checkPicture(value: string): PictureCheck {
  let src = value,
    start = 0,
    type = "";
  if (value.startsWith("data:")) {
    const comma = value.indexOf(",");
    if (comma < 0) return { kind: "unreadable" };
    const params = value.slice(5, comma).toLowerCase().split(";");
    type = params[0]!.trim();
    if (type === SVG) return { kind: "shown", src };
    if (!params.includes("base64")) return { kind: "unreadable" };
    start = comma + 1;
  } else {
    src = avatarSrc(value)!;
  }
  const size = readPictureSize(base64Source(value, start));
  if (size === null) return { kind: "unreadable" };
  if (size.width * size.height > MAX_PICTURE_PIXELS) return { kind: "tooLarge", size };
  return { kind: "shown", src };
}

/** The note that stands for a withheld picture. */
export function withheldNote(check: Exclude<PictureCheck, { kind: "shown" }>): string {
  if (check.kind === "unreadable") return t("common.picture.unreadable");
  return t("common.picture.tooLarge", { width: String(check.size.width), height: String(check.size.height) });
}

/** The refusal of an upload of the picture `name` read as `value` when it is over the limit, else null. */
export function pictureRefusal(name: string, value: string): string | null {
  const c = checkPicture(value);
  if (c.kind !== "tooLarge") return null;
  return t("common.picture.refused", { name, width: String(c.size.width), height: String(c.size.height) });
}

/** What refuses to decode a withheld picture; its message is the note. */
export class PictureWithheld extends Error {}

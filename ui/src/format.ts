// Times and names as the interface shows them.
import { t } from "./i18n";

const EMBEDDINGS = new Set(["\u202a", "\u202b", "\u202d", "\u202e"]); // LRE RLE LRO RLO, closed by PDF
const ISOLATES = new Set(["\u2066", "\u2067", "\u2068"]); // LRI RLI FSI, closed by PDI
const PDF = "\u202c";
const PDI = "\u2069";

/**
 * A user's text with its own direction controls balanced: a closer that closes nothing is dropped
 * and what is left open is closed at its end, so that inside an isolate (a <bdi>, or isolate()) it
 * can neither end the isolate early nor reach past it. Its own reordering stays as written.
 */
export function balancedBidi(text: string): string {
  const open: string[] = [];
  let out = "";
  for (const ch of text) {
    if (EMBEDDINGS.has(ch) || ISOLATES.has(ch)) {
      open.push(ch);
    } else if (ch === PDF) {
      // Closes the innermost embedding, never one outside the innermost open isolate.
      if (open.length === 0 || !EMBEDDINGS.has(open[open.length - 1]!)) continue;
      open.pop();
    } else if (ch === PDI) {
      // Closes the innermost isolate, and with it every embedding opened inside it.
      let at = open.length - 1;
      while (at >= 0 && !ISOLATES.has(open[at]!)) at--;
      if (at < 0) continue;
      open.length = at;
    }
    out += ch;
  }
  return (
    out +
    open
      .reverse()
      .map((o) => (ISOLATES.has(o) ? PDI : PDF))
      .join("")
  );
}

/**
 * A user's text (a name, a tag, a code) made to stand inside a sentence of the interface that is
 * a plain string (a label read aloud, a tip, an error): balanced and wrapped as a first-strong
 * isolate, FSI … PDI, what <bdi> is to markup. Markup uses <bdi>{balancedBidi(text)}</bdi>.
 */
export function isolate(text: string): string {
  return `\u2068${balancedBidi(text)}${PDI}`;
}

/** How much of a name lists, headings and dialogs show, in characters (code points). */
export const NAME_SHOWN = 120;
/** How much of a name a tooltip shows; the card's details offer the whole name. */
export const NAME_TIP = 2000;

/**
 * The first `max` characters of `name`, never splitting a surrogate pair, with "…" when cut:
 * however long a name is, what is laid out stays short. Direction controls left open by the cut
 * are closed where the text is shown (balancedBidi, isolate).
 */
export function boundedName(name: string, max = NAME_SHOWN): string {
  if (name.length <= max) return name;
  let end = 0;
  for (let n = 0; n < max && end < name.length; n++) end += name.codePointAt(end)! > 0xffff ? 2 : 1;
  return end >= name.length ? name : `${name.slice(0, end)}…`;
}

/** The number of characters (code points) of `text`. */
export function characterCount(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++, n++) if (text.codePointAt(i)! > 0xffff) i++;
  return n;
}

/** Whether `boundedName` cuts `name`. */
export const nameIsCut = (name: string, max = NAME_SHOWN): boolean => boundedName(name, max) !== name;

/** A tooltip for a name that `shownName` cuts (itself bounded by NAME_TIP), else undefined. */
export const nameTip = (name: string): string | undefined => (nameIsCut(name) ? boundedName(name, NAME_TIP) : undefined);

/** A card's or character's name as shown (bounded), or the one mark for a name that is blank after trimming. */
export function shownName(name: string): string {
  return name.trim() === "" ? t("common.unnamed") : boundedName(name);
}

// One formatter per locale and style: making one costs far more than formatting with it.
const formatters = new Map<string, Intl.DateTimeFormat>();

/** An RFC 3339 time for `locale` (an Intl tag), or the text itself when it is no time. */
export function formatTime(rfc3339: string, locale: string, timeStyle: "short" | "medium" = "short"): string {
  const d = new Date(rfc3339);
  if (Number.isNaN(d.getTime())) return rfc3339;
  const key = `${locale}\u0000${timeStyle}`;
  let f = formatters.get(key);
  if (!f) formatters.set(key, (f = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle })));
  return f.format(d);
}

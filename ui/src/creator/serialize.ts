// The card text sent to `save_card`, and the check that it reads back under the back end's
// strict reader: every required key present, no null or undefined, every count a u32 integer.
import { CARD_SHAPES, type RpCard } from "../records/records.gen";
import { isU32 } from "./numbers";

type RecordName = keyof typeof CARD_SHAPES;
type Kind = "text" | "bool" | "u32" | { readonly list: Kind } | { readonly record: RecordName };
interface Slot {
  readonly kind: Kind;
  readonly optional?: true;
}
const SHAPES: Readonly<Record<RecordName, Readonly<Record<string, Slot>>>> = CARD_SHAPES;

// What was found, for the log: never a text's content.
function found(v: unknown): string {
  if (v === null) return "null";
  if (typeof v === "number") return `the number ${v}`;
  if (Array.isArray(v)) return "a list";
  return `a value of type ${typeof v}`;
}

function kindProblem(v: unknown, kind: Kind, path: string): string | null {
  if (kind === "text") return typeof v === "string" ? null : `${path} is ${found(v)}, not a text`;
  if (kind === "bool") return typeof v === "boolean" ? null : `${path} is ${found(v)}, not a boolean`;
  if (kind === "u32") return isU32(v) ? null : `${path} is ${found(v)}, not a u32`;
  if ("list" in kind) {
    if (!Array.isArray(v)) return `${path} is ${found(v)}, not a list`;
    for (let i = 0; i < v.length; i++) {
      const p = kindProblem(v[i], kind.list, `${path}[${i}]`);
      if (p) return p;
    }
    return null;
  }
  return recordProblem(v, kind.record, path);
}

function recordProblem(v: unknown, name: RecordName, path: string): string | null {
  if (typeof v !== "object" || v === null || Array.isArray(v)) return `${path || "the card"} is ${found(v)}, not a record`;
  const record = v as Record<string, unknown>;
  for (const [key, slot] of Object.entries(SHAPES[name])) {
    const at = path ? `${path}.${key}` : key;
    if (!(key in record)) {
      if (slot.optional) continue;
      return `${at} is missing`;
    }
    const p = kindProblem(record[key], slot.kind, at);
    if (p) return p;
  }
  return null;
}

/**
 * The first place where `card` breaks what the back end's reader takes, described by path and
 * type (never by a text's content), or null when the card reads back. Walks the values; copies
 * nothing.
 */
export function cardProblem(card: unknown): string | null {
  return recordProblem(card, "RpCard", "");
}

// The JSON text of the card, of its branches and of its lists' elements, kept by identity. The
// editor never changes a branch in place (an edit makes new objects along the path to the
// change), so a text stays true while its object lives, and a save serialises again only what
// was edited: the pictures of untouched characters are not written out anew. Texts are joined
// with `+`, which the engine keeps as a rope of the kept pieces until the whole is read once, on
// sending; `Array.join` would copy the whole card on every save.
const written = new WeakMap<object, string>();

function kept(value: object, write: () => string): string {
  let text = written.get(value);
  if (text === undefined) {
    text = write();
    written.set(value, text);
  }
  return text;
}

function json(value: unknown): string {
  if (typeof value !== "object" || value === null) return JSON.stringify(value);
  if (!Array.isArray(value)) return kept(value, () => JSON.stringify(value));
  return kept(value, () => {
    let text = "[";
    value.forEach((item, i) => (text += (i === 0 ? "" : ",") + json(item)));
    return text + "]";
  });
}

/**
 * The card as `save_card`'s `cardJson`, as `JSON.stringify` writes it, except that a removed
 * cover ("") leaves `coverImage` out. The card must pass `cardProblem` (no undefined anywhere).
 */
export function serializeCard(card: RpCard): string {
  return kept(card, () => {
    let text = "";
    for (const [key, value] of Object.entries(card)) {
      if (value === undefined || (key === "coverImage" && value === "")) continue;
      text += (text === "" ? "{" : ",") + JSON.stringify(key) + ":" + json(value);
    }
    return text === "" ? "{}" : text + "}";
  });
}

// The texts the page keeps with the shell, and reading them back. The shell holds them as they
// come and never reads them; what it hands back is read here as untrusted text: anything that
// does not fit is dropped, never half used.
import { cardProblem } from "../creator/serialize";
import type { RpCard } from "../records/records.gen";

/** What is kept of the message boxes: the first this many cards' texts, each cut at this length. */
export const KEPT_DRAFTS = 50;
export const KEPT_DRAFT_CHARS = 20_000;

/**
 * The message boxes' texts as one kept text: the cards whose text is not blank, at most
 * KEPT_DRAFTS of them, each text cut at KEPT_DRAFT_CHARS; null when there is none.
 */
export function draftsText(drafts: Iterable<readonly [string, string]>): string | null {
  const kept: Record<string, string> = {};
  let n = 0;
  for (const [cardId, text] of drafts) {
    if (text.trim() === "" || Object.hasOwn(kept, cardId)) continue;
    if (n === KEPT_DRAFTS) break;
    kept[cardId] = text.slice(0, KEPT_DRAFT_CHARS);
    n++;
  }
  return n === 0 ? null : JSON.stringify(kept);
}

/** The drafts of a kept text: card id to text, within the bounds of draftsText. */
export function parseDrafts(text: string): Map<string, string> {
  const out = new Map<string, string>();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return out;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return out;
  for (const [cardId, draft] of Object.entries(value)) {
    if (out.size === KEPT_DRAFTS) break;
    if (cardId !== "" && typeof draft === "string" && draft.trim() !== "") out.set(cardId, draft.slice(0, KEPT_DRAFT_CHARS));
  }
  return out;
}

/** The creator's unsaved card as a kept text: its id, a line break, and `save_card`'s card text. */
export function creatorText(cardId: string, cardJson: string): string {
  return `${cardId}\n${cardJson}`;
}

export interface CreatorCopy {
  cardId: string;
  card: RpCard;
}

/**
 * The card of a kept creator text; null when the text is not one, or the card is not one that
 * `save_card` would take under that id.
 */
export function parseCreatorCopy(text: string): CreatorCopy | null {
  const cut = text.indexOf("\n");
  if (cut <= 0) return null;
  const cardId = text.slice(0, cut);
  let card: unknown;
  try {
    card = JSON.parse(text.slice(cut + 1));
  } catch {
    return null;
  }
  if (typeof card !== "object" || card === null || Array.isArray(card)) return null;
  if (cardProblem(card as RpCard) !== null || (card as RpCard).cardId !== cardId) return null;
  return { cardId, card: card as RpCard };
}

// Search and sort of the card list. Pure.
import type { CardListItem } from "../records/records.gen";

export type CardSort = "recent" | "name";

const collator = new Intl.Collator("zh-CN");

/** Whether a card of this name is shown under `query` (trimmed, case-insensitive; blank shows all). */
export function matchesQuery(cardName: string, query: string): boolean {
  return cardName.toLowerCase().includes(query.trim().toLowerCase());
}

/**
 * The cards whose name holds `query` (trimmed, case-insensitive), in the list's own order
 * (most recently saved first) or by name. The sort is stable.
 */
export function visibleCards(items: readonly CardListItem[], query: string, sort: CardSort): CardListItem[] {
  const shown = query.trim() ? items.filter((c) => matchesQuery(c.cardName, query)) : [...items];
  if (sort === "name") shown.sort((a, b) => collator.compare(a.cardName, b.cardName));
  return shown;
}

// Search and sort of the card list. Pure.
import type { CardListItem } from "../records/card";

export type CardSort = "recent" | "name";

const collator = new Intl.Collator("zh-CN");

/**
 * The cards whose name holds `query` (trimmed, case-insensitive), in the list's own order
 * (most recently saved first) or by name. The sort is stable.
 */
export function visibleCards(items: readonly CardListItem[], query: string, sort: CardSort): CardListItem[] {
  const q = query.trim().toLowerCase();
  const shown = q ? items.filter((c) => c.cardName.toLowerCase().includes(q)) : [...items];
  if (sort === "name") shown.sort((a, b) => collator.compare(a.cardName, b.cardName));
  return shown;
}

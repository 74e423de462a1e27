// Which memories a prompt carries, and the arguments of a consolidation.
import type { GlobalSettings, MemoryLists, RpCard } from "../records/records.gen";

export interface SelectedMemories {
  cm: string[];
  ltm: string[];
  stm: string[];
}

/** The newest `count` items, oldest first; 0, or a count at or above the length, takes all. */
export function newest<T>(items: readonly T[], count: number): T[] {
  return count <= 0 || count >= items.length ? [...items] : items.slice(items.length - count);
}

/**
 * The memory contents of a prompt: every core memory, and the newest `ltmLoadCount` long-term
 * and `stmLoadCount` short-term ones. Whether the last two are used at all is the system text's
 * concern (`memorySystem.enabled`).
 */
export function selectMemories(lists: MemoryLists, card: RpCard): SelectedMemories {
  const load = card.memorySystem.loadConfig;
  return {
    cm: lists.cm.map((m) => m.content),
    ltm: newest(lists.ltm, load.ltmLoadCount).map((m) => m.content),
    stm: newest(lists.stm, load.stmLoadCount).map((m) => m.content),
  };
}

/**
 * The `consolidate_stm` arguments: the card's own settings; a card without memory settings falls
 * back to the application defaults, then to 5 and 500.
 */
export function consolidationArgs(
  card: Pick<RpCard, "cardId"> & { memorySystem?: RpCard["memorySystem"] | null },
  settings: GlobalSettings | null,
): { cardId: string; consolidationCycle: number; ltmMaxLength: number } {
  const m = card.memorySystem;
  if (m) return { cardId: card.cardId, consolidationCycle: m.consolidationCycle, ltmMaxLength: m.ltm.maxLength };
  return {
    cardId: card.cardId,
    consolidationCycle: settings?.defaultConsolidationCycle ?? 5,
    ltmMaxLength: settings?.defaultLtmMaxLength ?? 500,
  };
}

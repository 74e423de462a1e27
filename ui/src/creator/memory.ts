// The memory tab's values. A card read by the back end always holds every memory key; the tab
// still shows the new-card value for any that is absent, and every edit writes the whole record.
import type { MemorySystem } from "../records/records.gen";

export const NEW_CARD_MEMORY: MemorySystem = {
  enabled: true,
  stm: { maxLength: 200, maxCount: 5, enableAiSummary: false, aiSummaryPrompt: "" },
  ltm: { maxLength: 500, enableAiSummary: false, aiSummaryPrompt: "" },
  cm: { enableAiSummary: false, aiSummaryPrompt: "" },
  consolidationCycle: 5,
  loadConfig: { stmLoadCount: 3, ltmLoadCount: 5, cmLoadAll: true },
};

type PartialMemory = Partial<Omit<MemorySystem, "stm" | "ltm" | "cm" | "loadConfig">> & {
  stm?: Partial<MemorySystem["stm"]>;
  ltm?: Partial<MemorySystem["ltm"]>;
  cm?: Partial<MemorySystem["cm"]>;
  loadConfig?: Partial<MemorySystem["loadConfig"]>;
};

/** The complete memory record: each absent setting takes its new-card value. */
export function completeMemory(m: PartialMemory | undefined): MemorySystem {
  const d = NEW_CARD_MEMORY;
  return {
    enabled: m?.enabled ?? d.enabled,
    stm: { ...d.stm, ...m?.stm },
    ltm: { ...d.ltm, ...m?.ltm },
    cm: { ...d.cm, ...m?.cm },
    consolidationCycle: m?.consolidationCycle ?? d.consolidationCycle,
    loadConfig: { ...d.loadConfig, ...m?.loadConfig },
  };
}

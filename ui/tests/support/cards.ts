// Small cards for the tests: a new card as the back end makes one, with overrides.
import { completeMemory } from "../../src/creator/memory";
import { newEntry } from "../../src/creator/worldBook";
import type { OutputModule, RpCard, WorldBookEntry } from "../../src/records/card";
import type { ChatMessage } from "../../src/records/chat";

export function card(over: Partial<RpCard> = {}): RpCard {
  return {
    version: "1.0.0",
    cardId: "card-1",
    cardName: "雾港",
    createdAt: "2025-01-01T00:00:00Z",
    lastSavedAt: "2025-01-01T00:00:00Z",
    openingMessage: "",
    basePrompt: { blocks: [] },
    characters: [],
    playerCustomFields: [],
    outputFormat: { modules: [module("narrative", "正文叙述")], order: ["narrative"] },
    memorySystem: completeMemory(undefined),
    worldBooks: [],
    customUi: { detailedIntroHtml: "", customCss: "", customJs: "" },
    settings: { integrityCheck: true, aiDiagnosis: true, newGameResetStrategy: "full", contextHistoryRounds: 10 },
    recentDialogueSummary: [],
    customVariables: [],
    coverImage: "",
    ...over,
  };
}

export function module(moduleId: string, title: string, over: Partial<OutputModule> = {}): OutputModule {
  return { moduleId, title, contentTemplate: "", defaultCollapsed: false, maxWords: 0, isCustom: false, showInSidebar: false, ...over };
}

export function entry(over: Partial<WorldBookEntry> = {}): WorldBookEntry {
  return { ...newEntry("wb"), ...over };
}

let n = 0;
export function message(role: ChatMessage["role"], content: string, over: Partial<ChatMessage> = {}): ChatMessage {
  n++;
  return {
    messageId: `m${n}`,
    cardId: "card-1",
    role,
    content,
    rawContent: null,
    activeCharacterId: null,
    tokenUsage: { inputTokens: 0, outputTokens: 0, cachedTokens: null },
    generatedImages: [],
    createdAt: `2025-01-01T00:00:${String(n % 60).padStart(2, "0")}Z`,
    isEdited: false,
    ...over,
  };
}

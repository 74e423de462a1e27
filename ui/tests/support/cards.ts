// Cards for the tests: a new card as the back end makes one, with overrides, and one with every
// branch filled.
import { completeMemory } from "../../src/creator/memory";
import { newEntry } from "../../src/creator/worldBook";
import type { ChatMessage, OutputModule, RpCard, WorldBookEntry } from "../../src/records/records.gen";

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

/** A card with every branch filled, as `load_card` answers it: every key present, in the back end's declared order. */
export function fixtureCard(): RpCard {
  return card({
    cardId: "5d0c6f3e-8a51-4f7e-9d0b-2f6a1c9e4b71",
    cardName: "雾港夜话",
    createdAt: "2026-01-02T03:04:05+00:00",
    lastSavedAt: "2026-01-03T03:04:05+00:00",
    openingMessage: "  开始吧  ",
    basePrompt: {
      blocks: [
        { blockId: "b-a", blockName: "世界观", content: "港口终年起雾。", order: 1 },
        { blockId: "b-b", blockName: "文风", content: "克制，留白。", order: 0 },
        { blockId: "b-c", blockName: "空块", content: "  \n ", order: 2 },
      ],
    },
    characters: [
      {
        characterId: "c-1",
        name: "林雾",
        personality: "冷静",
        appearance: "灰色长外套",
        initialRelationship: "旧友",
        avatar: "data:image/png;base64,iVBORw0KGgo=",
        portrait: "",
        multiAnglePortraits: ["data:image/webp;base64,UklGRg=="],
      },
      { characterId: "c-2", name: "阿岚", personality: "", appearance: "", initialRelationship: "", avatar: "", portrait: "", multiAnglePortraits: [] },
    ],
    playerCustomFields: [{ fieldId: "f-1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true }],
    outputFormat: {
      modules: [
        { moduleId: "narrative", title: "正文叙述", contentTemplate: "", defaultCollapsed: false, maxWords: 0, isCustom: false, showInSidebar: false },
        {
          moduleId: "preset-status-bar",
          title: "状态栏",
          contentTemplate: "时间与地点",
          defaultCollapsed: true,
          maxWords: 120,
          isCustom: false,
          showInSidebar: true,
        },
      ],
      order: ["narrative", "preset-status-bar"],
    },
    memorySystem: {
      enabled: true,
      stm: { maxLength: 200, maxCount: 5, enableAiSummary: false, aiSummaryPrompt: "" },
      ltm: { maxLength: 500, enableAiSummary: true, aiSummaryPrompt: "简短" },
      cm: { enableAiSummary: false, aiSummaryPrompt: "" },
      consolidationCycle: 5,
      loadConfig: { stmLoadCount: 3, ltmLoadCount: 5, cmLoadAll: true },
    },
    worldBooks: [
      {
        worldBookId: "w-1",
        enabled: true,
        keywords: ["雾港", "灯塔"],
        triggerAreas: ["user", "ai"],
        mode: "or",
        priority: 50,
        regexEnabled: false,
        regexPattern: "",
        content: "灯塔已熄灭十年。",
      },
      {
        worldBookId: "w-2",
        enabled: false,
        keywords: ["旧事"],
        triggerAreas: ["system"],
        mode: "and",
        priority: 10,
        regexEnabled: true,
        regexPattern: "旧.+",
        content: "不提。",
      },
    ],
    recentDialogueSummary: ["上回"],
    customVariables: [{ id: "v-1", name: "天气", description: "当前天气" }],
    coverImage: "data:image/jpeg;base64,/9j/4AAQ",
  });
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

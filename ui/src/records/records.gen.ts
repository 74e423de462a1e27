// Generated from the back end's record tables by velmora-bridge-table; do not edit.
// After changing a table: build/dev/tools/velmora-bridge-table .
// Every record as the back end writes it: each key always present, none null unless its
// type says so. In the card's records a key marked `?` may be left out (the reader defaults
// it). Counts are whole numbers; a u32 is 0 to 4294967295.

export interface PromptBlock {
  blockId: string;
  blockName: string;
  content: string;
  order: number;
}

export interface BasePrompt {
  blocks: PromptBlock[];
}

export interface Character {
  characterId: string;
  name: string;
  personality: string;
  appearance: string;
  initialRelationship: string;
  avatar: string;
  portrait?: string;
  multiAnglePortraits?: string[];
}

export interface PlayerCustomField {
  fieldId: string;
  fieldName: string;
  fieldType: string;
  defaultValue: string;
  required: boolean;
}

export interface OutputModule {
  moduleId: string;
  title: string;
  contentTemplate: string;
  defaultCollapsed: boolean;
  maxWords: number;
  isCustom: boolean;
  showInSidebar?: boolean;
}

export interface OutputFormat {
  modules: OutputModule[];
  order: string[];
}

export interface StmConfig {
  maxLength: number;
  maxCount: number;
  enableAiSummary: boolean;
  aiSummaryPrompt: string;
}

export interface LtmConfig {
  maxLength: number;
  enableAiSummary: boolean;
  aiSummaryPrompt: string;
}

export interface CmConfig {
  enableAiSummary: boolean;
  aiSummaryPrompt: string;
}

export interface MemoryLoadConfig {
  stmLoadCount: number;
  ltmLoadCount: number;
  cmLoadAll: boolean;
}

export interface MemorySystem {
  enabled: boolean;
  stm: StmConfig;
  ltm: LtmConfig;
  cm: CmConfig;
  consolidationCycle: number;
  loadConfig: MemoryLoadConfig;
}

export interface WorldBookEntry {
  worldBookId: string;
  enabled: boolean;
  keywords: string[];
  triggerAreas: string[];
  mode: string;
  priority: number;
  regexEnabled: boolean;
  regexPattern: string;
  content: string;
}

export interface CustomUI {
  detailedIntroHtml: string;
  customCss: string;
  customJs: string;
}

export interface CardSettings {
  integrityCheck: boolean;
  aiDiagnosis: boolean;
  newGameResetStrategy: string;
  contextHistoryRounds: number;
}

export interface CustomVariable {
  id: string;
  name: string;
  description: string;
}

export interface RpCard {
  version: string;
  cardId: string;
  cardName: string;
  createdAt: string;
  lastSavedAt: string;
  openingMessage: string;
  basePrompt: BasePrompt;
  characters: Character[];
  playerCustomFields: PlayerCustomField[];
  outputFormat: OutputFormat;
  memorySystem: MemorySystem;
  worldBooks: WorldBookEntry[];
  customUi: CustomUI;
  settings: CardSettings;
  recentDialogueSummary: string[];
  customVariables?: CustomVariable[];
  coverImage?: string;
}

export interface CardListItem {
  cardId: string;
  cardName: string;
  lastSavedAt: string;
  characterCount: number;
}

export interface BackupInfo {
  filePath: string;
  cardId: string;
  timestamp: string;
  fileSize: number;
}

export type MessageRole = "user" | "assistant" | "system";

export interface TokenUsage {
  inputTokens: number;
  outputTokens: number;
  cachedTokens: number | null;
}

export interface GeneratedImage {
  imageId: string;
  prompt: string;
  provider: string;
  size: string;
  assetPath: string | null;
  createdAt: string;
  metadata: string | null;
}

export interface ChatMessage {
  messageId: string;
  cardId: string;
  role: MessageRole;
  content: string;
  rawContent: string | null;
  activeCharacterId: string | null;
  tokenUsage: TokenUsage | null;
  generatedImages: GeneratedImage[];
  createdAt: string;
  isEdited: boolean;
}

export interface ChatCompletionMessage {
  role: string;
  content: string;
}

export interface StmEntry {
  id: string;
  cardId: string;
  content: string;
  sourceModuleId: string;
  createdAt: string;
  order: number;
}

export interface LtmEntry {
  id: string;
  cardId: string;
  content: string;
  consolidatedFrom: string[];
  createdAt: string;
}

export interface CmEntry {
  id: string;
  cardId: string;
  content: string;
  promotedFrom: string;
  promotedAt: string;
}

export interface MemoryLists {
  stm: StmEntry[];
  ltm: LtmEntry[];
  cm: CmEntry[];
}

export interface SaveListItem {
  saveId: string;
  slotName: string;
  savedAt: string;
  messageCount: number;
}

export interface TokenTotals {
  inputTokens: number;
  outputTokens: number;
}

export interface AiModelConfig {
  modelId: string;
  alias: string;
  apiKey: string;
  apiBaseUrl: string;
  modelName: string;
  inputPricePerMillion: number;
  outputPricePerMillion: number;
  contextWindowSize: number;
  enableAdvancedTokenStats: boolean;
  provider: string | null;
}

export interface CustomPresetModule {
  moduleId: string;
  title: string;
  defaultContentTemplate: string;
}

export interface GlobalSettings {
  models: AiModelConfig[];
  defaultModelId: string;
  defaultStmMaxLength: number;
  defaultLtmMaxLength: number;
  defaultStmMaxCount: number;
  defaultConsolidationCycle: number;
  language: string;
  theme: string;
  accentColorDark: string;
  accentColorLight: string;
  autoSaveEnabled: boolean;
  autoSaveIntervalSeconds: number;
  performanceMode: boolean;
  defaultContextHistoryRounds: number;
  customPresetModules: CustomPresetModule[];
  hiddenPresetModuleIds: string[];
  imageGenModels: AiModelConfig[];
  defaultImageGenModel: string;
}

export interface AppPaths {
  appDataDir: string;
  cardsDir: string;
  backupsDir: string;
  logsDir: string;
  i18nCacheDir: string;
}

/** The settings keys in the order the back end declares and writes them. */
export const SETTINGS_KEYS = [
  "models",
  "defaultModelId",
  "defaultStmMaxLength",
  "defaultLtmMaxLength",
  "defaultStmMaxCount",
  "defaultConsolidationCycle",
  "language",
  "theme",
  "accentColorDark",
  "accentColorLight",
  "autoSaveEnabled",
  "autoSaveIntervalSeconds",
  "performanceMode",
  "defaultContextHistoryRounds",
  "customPresetModules",
  "hiddenPresetModuleIds",
  "imageGenModels",
  "defaultImageGenModel",
] as const satisfies readonly (keyof GlobalSettings)[];

export type AssetType = "image" | "video" | "audio";

export interface Asset {
  assetId: string;
  cardId: string;
  fileName: string;
  mimeType: string;
  assetType: AssetType;
  fileSize: number;
  tags: string[];
  createdAt: string;
}

export interface AssetWithData {
  asset: Asset;
  data: string;
}

/**
 * The card as the back end's reader takes it: per record, its keys in declared order with
 * their kinds; a key marked `optional` may be absent, every other one must be present.
 */
export const CARD_SHAPES = {
  RpCard: {
    version: { kind: "text" },
    cardId: { kind: "text" },
    cardName: { kind: "text" },
    createdAt: { kind: "text" },
    lastSavedAt: { kind: "text" },
    openingMessage: { kind: "text" },
    basePrompt: { kind: { record: "BasePrompt" } },
    characters: { kind: { list: { record: "Character" } } },
    playerCustomFields: { kind: { list: { record: "PlayerCustomField" } } },
    outputFormat: { kind: { record: "OutputFormat" } },
    memorySystem: { kind: { record: "MemorySystem" } },
    worldBooks: { kind: { list: { record: "WorldBookEntry" } } },
    customUi: { kind: { record: "CustomUI" } },
    settings: { kind: { record: "CardSettings" } },
    recentDialogueSummary: { kind: { list: "text" } },
    customVariables: { kind: { list: { record: "CustomVariable" } }, optional: true },
    coverImage: { kind: "text", optional: true },
  },
  PromptBlock: {
    blockId: { kind: "text" },
    blockName: { kind: "text" },
    content: { kind: "text" },
    order: { kind: "u32" },
  },
  BasePrompt: {
    blocks: { kind: { list: { record: "PromptBlock" } } },
  },
  Character: {
    characterId: { kind: "text" },
    name: { kind: "text" },
    personality: { kind: "text" },
    appearance: { kind: "text" },
    initialRelationship: { kind: "text" },
    avatar: { kind: "text" },
    portrait: { kind: "text", optional: true },
    multiAnglePortraits: { kind: { list: "text" }, optional: true },
  },
  PlayerCustomField: {
    fieldId: { kind: "text" },
    fieldName: { kind: "text" },
    fieldType: { kind: "text" },
    defaultValue: { kind: "text" },
    required: { kind: "bool" },
  },
  OutputModule: {
    moduleId: { kind: "text" },
    title: { kind: "text" },
    contentTemplate: { kind: "text" },
    defaultCollapsed: { kind: "bool" },
    maxWords: { kind: "u32" },
    isCustom: { kind: "bool" },
    showInSidebar: { kind: "bool", optional: true },
  },
  OutputFormat: {
    modules: { kind: { list: { record: "OutputModule" } } },
    order: { kind: { list: "text" } },
  },
  StmConfig: {
    maxLength: { kind: "u32" },
    maxCount: { kind: "u32" },
    enableAiSummary: { kind: "bool" },
    aiSummaryPrompt: { kind: "text" },
  },
  LtmConfig: {
    maxLength: { kind: "u32" },
    enableAiSummary: { kind: "bool" },
    aiSummaryPrompt: { kind: "text" },
  },
  CmConfig: {
    enableAiSummary: { kind: "bool" },
    aiSummaryPrompt: { kind: "text" },
  },
  MemoryLoadConfig: {
    stmLoadCount: { kind: "u32" },
    ltmLoadCount: { kind: "u32" },
    cmLoadAll: { kind: "bool" },
  },
  MemorySystem: {
    enabled: { kind: "bool" },
    stm: { kind: { record: "StmConfig" } },
    ltm: { kind: { record: "LtmConfig" } },
    cm: { kind: { record: "CmConfig" } },
    consolidationCycle: { kind: "u32" },
    loadConfig: { kind: { record: "MemoryLoadConfig" } },
  },
  WorldBookEntry: {
    worldBookId: { kind: "text" },
    enabled: { kind: "bool" },
    keywords: { kind: { list: "text" } },
    triggerAreas: { kind: { list: "text" } },
    mode: { kind: "text" },
    priority: { kind: "u32" },
    regexEnabled: { kind: "bool" },
    regexPattern: { kind: "text" },
    content: { kind: "text" },
  },
  CustomUI: {
    detailedIntroHtml: { kind: "text" },
    customCss: { kind: "text" },
    customJs: { kind: "text" },
  },
  CardSettings: {
    integrityCheck: { kind: "bool" },
    aiDiagnosis: { kind: "bool" },
    newGameResetStrategy: { kind: "text" },
    contextHistoryRounds: { kind: "u32" },
  },
  CustomVariable: {
    id: { kind: "text" },
    name: { kind: "text" },
    description: { kind: "text" },
  },
} as const;

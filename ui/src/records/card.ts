// The card document as the back end reads and writes it. Every key listed here is required by
// the back end's strict reader except `customVariables` and `coverImage` (absent: empty), and
// `portrait`, `multiAnglePortraits` and `showInSidebar` (absent: "", [], false). Counts are u32.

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
  /** A data URL, bare Base64 (picked from the asset library) or "". */
  avatar: string;
  portrait?: string;
  multiAnglePortraits?: string[];
}

export interface PlayerCustomField {
  fieldId: string;
  fieldName: string;
  /** "text", "number", "textarea" or any other text, kept as it is. */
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
  /** Module ids in the order the model is asked to write them. */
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
  /** "or", "and" or any other text (which needs every keyword). */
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
  /** A data URL, or absent for no cover. */
  coverImage?: string;
}

/** One row of `list_cards`, newest first. */
export interface CardListItem {
  cardId: string;
  cardName: string;
  lastSavedAt: string;
  characterCount: number;
}

/** One row of `list_backups`, newest first. */
export interface BackupInfo {
  filePath: string;
  cardId: string;
  timestamp: string;
  fileSize: number;
}

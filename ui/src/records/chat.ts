// Chat, memory and save records as the play commands answer them.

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

/** One message of a prompt, as `send_message`, `regenerate_last` and `diagnose_card` take it. */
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

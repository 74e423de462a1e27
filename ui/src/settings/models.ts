// Chat-model entries of the settings record. Every function returns a new record; the forms can
// only produce entries the back end's strict reader accepts (finite prices, u32 window), since
// one bad entry makes `update_settings`, `ai_translate` and `diagnose_card` refuse the list.
import type { AiModelConfig, GlobalSettings } from "../records/records.gen";

const U32_MAX = 4294967295;

/** A new chat entry: all 10 keys in the back end's order, `provider` null. */
export function newModel(modelId: string): AiModelConfig {
  return {
    modelId,
    alias: "",
    apiKey: "",
    apiBaseUrl: "",
    modelName: "",
    inputPricePerMillion: 0,
    outputPricePerMillion: 0,
    contextWindowSize: 0,
    enableAdvancedTokenStats: false,
    provider: null,
  };
}

/** A price field's text: any finite number; empty or anything else gives 0. */
export function parsePrice(text: string): number {
  const value = text.trim() === "" ? 0 : Number(text);
  return Number.isFinite(value) ? value : 0;
}

/** A context-window field's text: cut toward zero and clamped to 0…4294967295; empty or non-numeric gives 0. */
export function parseContextWindow(text: string): number {
  const value = text.trim() === "" ? 0 : Number(text);
  if (Number.isNaN(value)) return 0;
  return Math.min(U32_MAX, Math.max(0, Math.trunc(value)));
}

export function addModel(s: GlobalSettings, entry: AiModelConfig): GlobalSettings {
  return { ...s, models: [...s.models, entry] };
}

// The texts a request carries are stored without white space around them: a pasted base URL, key
// or model name often brings a line break or spaces along, which no provider expects.
const SENT_TEXTS = ["apiKey", "apiBaseUrl", "modelName"] as const;

/** Changes one entry in place; other entries and their order stay. */
export function changeModel(s: GlobalSettings, modelId: string, change: Partial<Omit<AiModelConfig, "modelId">>): GlobalSettings {
  const clean = { ...change };
  for (const key of SENT_TEXTS) {
    const text = clean[key];
    if (text !== undefined) clean[key] = text.trim();
  }
  return { ...s, models: s.models.map((m) => (m.modelId === modelId ? { ...m, ...clean } : m)) };
}

/** Removes the entry; removing the default entry leaves no default (""). */
export function deleteModel(s: GlobalSettings, modelId: string): GlobalSettings {
  return {
    ...s,
    models: s.models.filter((m) => m.modelId !== modelId),
    defaultModelId: s.defaultModelId === modelId ? "" : s.defaultModelId,
  };
}

export function setDefaultModel(s: GlobalSettings, modelId: string): GlobalSettings {
  return { ...s, defaultModelId: modelId };
}

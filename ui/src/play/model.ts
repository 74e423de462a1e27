// The model that plays: the first entry whose `modelId` equals `defaultModelId` byte for byte,
// else the first entry; none when no model is configured. And which of a turn's failures the
// model's settings can mend.
import type { AiModelConfig, GlobalSettings } from "../records/records.gen";

export function chooseModel(settings: Pick<GlobalSettings, "models" | "defaultModelId"> | null): AiModelConfig | null {
  if (!settings) return null;
  return settings.models.find((m) => m.modelId === settings.defaultModelId) ?? settings.models[0] ?? null;
}

/** Beginnings of the failures of a turn that the model's entry in the settings can mend. */
const SETTINGS_FAULTS = [
  "API Key 无效或已过期",
  "API 额度不足或请求过于频繁",
  "请求失败 (404 ",
  "模型不存在或 Base URL 错误",
  "网络请求失败: ",
];

/**
 * Whether a turn's failure lies in the model's settings: the key, the quota, a model or URL the
 * provider does not know, or a request that could not reach it.
 */
export function settingsFault(text: string): boolean {
  return SETTINGS_FAULTS.some((p) => text.startsWith(p));
}

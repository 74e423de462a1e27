// The model that plays: the first entry whose `modelId` equals `defaultModelId` byte for byte,
// else the first entry; none when no model is configured.
import type { AiModelConfig, GlobalSettings } from "../records/records.gen";

export function chooseModel(settings: Pick<GlobalSettings, "models" | "defaultModelId"> | null): AiModelConfig | null {
  if (!settings) return null;
  return settings.models.find((m) => m.modelId === settings.defaultModelId) ?? settings.models[0] ?? null;
}

// The settings record as a fresh data root stores it.
import type { AiModelConfig, GlobalSettings } from "../../src/records/records.gen";
import { newModel } from "../../src/settings/models";

export const storedSettings: GlobalSettings = {
  models: [],
  defaultModelId: "",
  defaultStmMaxLength: 200,
  defaultLtmMaxLength: 500,
  defaultStmMaxCount: 5,
  defaultConsolidationCycle: 5,
  language: "zh-CN",
  theme: "dark",
  accentColorDark: "#00D4FF",
  accentColorLight: "#0099CC",
  autoSaveEnabled: true,
  autoSaveIntervalSeconds: 30,
  performanceMode: false,
  defaultContextHistoryRounds: 10,
  customPresetModules: [],
  hiddenPresetModuleIds: [],
  imageGenModels: [],
  defaultImageGenModel: "",
};

/** A chat model entry pointing at nothing in particular. */
export function chatModel(modelId: string, over: Partial<AiModelConfig> = {}): AiModelConfig {
  return { ...newModel(modelId), alias: modelId, apiKey: "k", apiBaseUrl: "http://127.0.0.1:9", modelName: "fake-model", ...over };
}

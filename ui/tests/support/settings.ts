// The settings record as a fresh data root stores it.
import type { AiModelConfig, GlobalSettings } from "../../src/records/settings";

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
  return {
    modelId,
    alias: modelId,
    apiKey: "k",
    apiBaseUrl: "http://127.0.0.1:9",
    modelName: "fake-model",
    inputPricePerMillion: 0,
    outputPricePerMillion: 0,
    contextWindowSize: 0,
    enableAdvancedTokenStats: false,
    provider: null,
    ...over,
  };
}

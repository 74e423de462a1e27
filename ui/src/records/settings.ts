// The settings record as `get_settings` answers it and `update_settings` takes it back: always
// all 18 keys. Prices are f64 (finite), counts u32.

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
  /** Image-generation entries only; null for chat models. */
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

/** The settings keys in the order the back end declares them. */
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

export interface AppPaths {
  appDataDir: string;
  cardsDir: string;
  backupsDir: string;
  logsDir: string;
  i18nCacheDir: string;
}

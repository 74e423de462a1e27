// The record `get_settings` answers on a first start: the back end's defaults.
import type { GlobalSettings } from "../../src/records/settings";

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

// The preset library in the settings record: built-in presets are hidden and shown again through
// `hiddenPresetModuleIds`; the user's own presets (`customPresetModules`) are edited in place or
// deleted. Every function returns a new record.
import type { CustomPresetModule, GlobalSettings } from "../records/records.gen";

export function isHidden(s: GlobalSettings, moduleId: string): boolean {
  return s.hiddenPresetModuleIds.includes(moduleId);
}

/** Hides a built-in preset; the id is listed once. */
export function hidePreset(s: GlobalSettings, moduleId: string): GlobalSettings {
  if (isHidden(s, moduleId)) return s;
  return { ...s, hiddenPresetModuleIds: [...s.hiddenPresetModuleIds, moduleId] };
}

/** Shows a built-in preset again, dropping every listing of its id. */
export function unhidePreset(s: GlobalSettings, moduleId: string): GlobalSettings {
  return { ...s, hiddenPresetModuleIds: s.hiddenPresetModuleIds.filter((id) => id !== moduleId) };
}

export function changeCustomPreset(
  s: GlobalSettings,
  moduleId: string,
  change: Partial<Pick<CustomPresetModule, "title" | "defaultContentTemplate">>,
): GlobalSettings {
  return { ...s, customPresetModules: s.customPresetModules.map((p) => (p.moduleId === moduleId ? { ...p, ...change } : p)) };
}

export function deleteCustomPreset(s: GlobalSettings, moduleId: string): GlobalSettings {
  return { ...s, customPresetModules: s.customPresetModules.filter((p) => p.moduleId !== moduleId) };
}

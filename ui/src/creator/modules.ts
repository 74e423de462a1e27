// Output modules and the preset library. `modules` holds the definitions in the order they were
// added; `order` the ids in the order the model writes them. The editor keeps both in step.
import { NARRATIVE_ID } from "../play/splitter";
import { BUILT_IN_PRESETS } from "../settings/builtInPresets";
import type { CustomPresetModule, GlobalSettings, OutputFormat, OutputModule } from "../records/records.gen";
import { moveItem } from "./lists";

/** The fixed module: it cannot be deleted or moved, and never goes to the sidebar. */
export { NARRATIVE_ID };

export interface ShownModule {
  module: OutputModule;
  /** Its index in `modules`, by which it is edited. */
  index: number;
}

/**
 * The modules of `order` in that order (each id once, ids without a module skipped), then the
 * modules `order` lacks, in `modules` order.
 */
export function shownModules(format: OutputFormat): ShownModule[] {
  const firstById = new Map<string, number>();
  format.modules.forEach((m, i) => {
    if (!firstById.has(m.moduleId)) firstById.set(m.moduleId, i);
  });
  const shown: ShownModule[] = [];
  const taken = new Set<number>();
  for (const id of format.order) {
    const index = firstById.get(id);
    if (index === undefined || taken.has(index)) continue;
    taken.add(index);
    shown.push({ module: format.modules[index]!, index });
  }
  format.modules.forEach((module, index) => {
    if (!taken.has(index)) shown.push({ module, index });
  });
  return shown;
}

export interface LibraryEntry {
  preset: CustomPresetModule;
  /** True for the user's own presets (`customPresetModules`). */
  custom: boolean;
}

/** The built-in presets minus the hidden ones, then the user's own. */
export function presetLibrary(settings: GlobalSettings | null): LibraryEntry[] {
  const hidden = new Set(settings?.hiddenPresetModuleIds ?? []);
  return [
    ...BUILT_IN_PRESETS.filter((p) => !hidden.has(p.moduleId)).map((preset) => ({ preset, custom: false })),
    ...(settings?.customPresetModules ?? []).map((preset) => ({ preset, custom: true })),
  ];
}

export function hasModule(format: OutputFormat, moduleId: string): boolean {
  return format.modules.some((m) => m.moduleId === moduleId);
}

function appendModule(format: OutputFormat, module: OutputModule): OutputFormat {
  return { modules: [...format.modules, module], order: [...format.order, module.moduleId] };
}

/** Adds a module made from a library entry; null when the card already has a module of that id. */
export function addPresetModule(format: OutputFormat, entry: LibraryEntry): OutputFormat | null {
  if (hasModule(format, entry.preset.moduleId)) return null;
  return appendModule(format, {
    moduleId: entry.preset.moduleId,
    title: entry.preset.title,
    contentTemplate: entry.preset.defaultContentTemplate,
    defaultCollapsed: false,
    maxWords: 0,
    isCustom: entry.custom,
    showInSidebar: false,
  });
}

/** Adds a new custom module; its preset (empty template) is what the settings' library gains. */
export function addCustomModule(format: OutputFormat, moduleId: string, title: string): { format: OutputFormat; preset: CustomPresetModule } {
  return {
    format: appendModule(format, {
      moduleId,
      title,
      contentTemplate: "",
      defaultCollapsed: false,
      maxWords: 0,
      isCustom: true,
      showInSidebar: false,
    }),
    preset: { moduleId, title, defaultContentTemplate: "" },
  };
}

/** Removes the module at `index` and every occurrence of its id from `order`. Narrative stays. */
export function deleteModule(format: OutputFormat, index: number): OutputFormat {
  const module = format.modules[index];
  if (!module || module.moduleId === NARRATIVE_ID) return format;
  return {
    modules: format.modules.filter((_, i) => i !== index),
    order: format.order.filter((id) => id !== module.moduleId),
  };
}

/** Changes the module at `index` in place. */
export function updateModule(format: OutputFormat, index: number, change: (m: OutputModule) => OutputModule): OutputFormat {
  return { ...format, modules: format.modules.map((m, i) => (i === index ? change(m) : m)) };
}

/**
 * Moves the module at shown position `from` to shown position `to`. Only `order` changes: it
 * becomes the new shown sequence of ids, so a module it lacked joins it and ids without a module
 * drop out. Narrative is not moved.
 */
export function moveModule(format: OutputFormat, from: number, to: number): OutputFormat {
  const shown = shownModules(format);
  const moving = shown[from];
  if (!moving || moving.module.moduleId === NARRATIVE_ID) return format;
  const ids = moveItem(
    shown.map((s) => s.module.moduleId),
    from,
    to,
  );
  return { ...format, order: [...new Set(ids)] };
}

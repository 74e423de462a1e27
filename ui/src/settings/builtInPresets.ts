// The built-in output-module presets. The preset library offers them (minus the settings'
// `hiddenPresetModuleIds`), followed by the user's own `customPresetModules`. A module made
// from a preset takes its id, title and template: card text, the same in every interface
// language; the library shows a built-in's title, and in place of its template a description of
// what the module asks for, in the interface's language. Ids are fixed: cards and the hidden list
// refer to them.
import { t, type TextKey } from "../i18n";
import type { CustomPresetModule } from "../records/records.gen";

interface BuiltInPreset extends CustomPresetModule {
  /** The title as the interface shows it. */
  shownTitle: TextKey;
  /** What the template asks the model for, as the interface says it. */
  shownDescription: TextKey;
}

export const BUILT_IN_PRESETS: readonly BuiltInPreset[] = [
  {
    moduleId: "preset-inner-voice",
    title: "内心独白",
    shownTitle: "settings.presets.builtInTitles.innerVoice",
    shownDescription: "settings.presets.builtInDescriptions.innerVoice",
    defaultContentTemplate: "{{角色_姓名}}此刻没有说出口的想法，用第一人称写一到三句。",
  },
  {
    moduleId: "preset-status-bar",
    title: "状态栏",
    shownTitle: "settings.presets.builtInTitles.statusBar",
    shownDescription: "settings.presets.builtInDescriptions.statusBar",
    defaultContentTemplate: "当前的时间、地点，以及{{角色_姓名}}对主角的好感度和身体状况，每项一行。",
  },
  {
    moduleId: "preset-choices",
    title: "行动选项",
    shownTitle: "settings.presets.builtInTitles.choices",
    shownDescription: "settings.presets.builtInDescriptions.choices",
    defaultContentTemplate: "给出三个主角接下来可以采取的行动，每项一行，以数字编号。",
  },
];

/** A preset's title as the library shows it: a built-in's in the interface's language, a user's own as written. */
export function presetTitle(preset: CustomPresetModule): string {
  const builtIn = BUILT_IN_PRESETS.find((p) => p.moduleId === preset.moduleId);
  return builtIn ? t(builtIn.shownTitle) : preset.title;
}

/** What a preset asks for as the library shows it: a built-in's description in the interface's language, a user's own template as written. */
export function presetDescription(preset: CustomPresetModule): string {
  const builtIn = BUILT_IN_PRESETS.find((p) => p.moduleId === preset.moduleId);
  return builtIn ? t(builtIn.shownDescription) : preset.defaultContentTemplate;
}

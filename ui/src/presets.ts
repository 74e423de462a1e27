// The built-in output-module presets. The preset library offers them (minus the settings'
// `hiddenPresetModuleIds`), followed by the user's own `customPresetModules`. A module made
// from a preset takes its id, title and template. Ids are fixed: cards and the hidden list
// refer to them.
import type { CustomPresetModule } from "./records/settings";

export const BUILT_IN_PRESETS: readonly CustomPresetModule[] = [
  {
    moduleId: "preset-inner-voice",
    title: "内心独白",
    defaultContentTemplate: "{{角色_姓名}}此刻没有说出口的想法，用第一人称写一到三句。",
  },
  {
    moduleId: "preset-status-bar",
    title: "状态栏",
    defaultContentTemplate: "当前的时间、地点，以及{{角色_姓名}}对主角的好感度和身体状况，每项一行。",
  },
  {
    moduleId: "preset-choices",
    title: "行动选项",
    defaultContentTemplate: "给出三个主角接下来可以采取的行动，每项一行，以数字编号。",
  },
];

import { afterEach, describe, expect, it } from "vitest";
import { applyLanguage } from "../../src/i18n";
import { enUS } from "../../src/i18n/en-US";
import { zhCN } from "../../src/i18n/zh-CN";
import { BUILT_IN_PRESETS, presetDescription, presetTitle } from "../../src/settings/builtInPresets";
import type { GlobalSettings } from "../../src/records/records.gen";
import { changeCustomPreset, deleteCustomPreset, hidePreset, unhidePreset } from "../../src/settings/presets";
import { storedSettings } from "../support/settings";

const mine = (id: string) => ({ moduleId: id, title: id, defaultContentTemplate: "" });

describe("preset library", () => {
  it.each<[string[], (s: GlobalSettings) => GlobalSettings, string[]]>([
    [[], (s) => hidePreset(s, "preset-status-bar"), ["preset-status-bar"]],
    [["preset-status-bar"], (s) => hidePreset(s, "preset-status-bar"), ["preset-status-bar"]],
    [["x", "preset-choices"], (s) => hidePreset(s, "preset-status-bar"), ["x", "preset-choices", "preset-status-bar"]],
    [["preset-choices", "x", "preset-choices"], (s) => unhidePreset(s, "preset-choices"), ["x"]],
    [["x"], (s) => unhidePreset(s, "preset-choices"), ["x"]],
  ])("hidden %j → %j", (before, change, after) => {
    expect(change({ ...storedSettings, hiddenPresetModuleIds: before }).hiddenPresetModuleIds).toEqual(after);
  });

  it("edits and deletes one user preset by id, the others staying in order", () => {
    const s = { ...storedSettings, customPresetModules: [mine("a"), mine("b"), mine("c")] };
    const edited = changeCustomPreset(s, "b", { title: "心声", defaultContentTemplate: "{{角色_姓名}}" });
    expect(edited.customPresetModules[1]).toEqual({ moduleId: "b", title: "心声", defaultContentTemplate: "{{角色_姓名}}" });
    expect(deleteCustomPreset(edited, "b").customPresetModules.map((p) => p.moduleId)).toEqual(["a", "c"]);
    expect(s.customPresetModules[1]!.title).toBe("b");
  });
});

describe("a preset as the library shows it", () => {
  afterEach(() => applyLanguage("zh-CN", zhCN));

  it.each([
    ["zh-CN", zhCN, ["内心独白", "状态栏", "行动选项"], "角色此刻没有说出口的想法，以第一人称写一到三句。"],
    [
      "en-US",
      enUS,
      ["Inner voice", "Status bar", "Choices"],
      "What the character is thinking but does not say, in one to three sentences in the first person.",
    ],
  ] as const)("built-ins have title and description in the interface's language (%s); the template stays card text", (code, pack, titles, first) => {
    applyLanguage(code, pack);
    expect(BUILT_IN_PRESETS.map(presetTitle)).toEqual(titles);
    expect(presetDescription(BUILT_IN_PRESETS[0]!)).toBe(first);
    for (const p of BUILT_IN_PRESETS) expect(presetDescription(p)).not.toBe(p.defaultContentTemplate);
    expect(BUILT_IN_PRESETS[0]!.defaultContentTemplate).toBe("{{角色_姓名}}此刻没有说出口的想法，用第一人称写一到三句。");
  });

  it("a user's own preset shows its title and template as written", () => {
    applyLanguage("en-US", enUS);
    const own = { moduleId: "mine", title: "旁白", defaultContentTemplate: "一句旁白" };
    expect([presetTitle(own), presetDescription(own)]).toEqual(["旁白", "一句旁白"]);
  });
});

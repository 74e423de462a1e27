import { describe, expect, it } from "vitest";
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

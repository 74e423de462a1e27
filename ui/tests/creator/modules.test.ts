import { describe, expect, it } from "vitest";
import {
  addCustomModule,
  addPresetModule,
  deleteModule,
  moveModule,
  NARRATIVE_ID,
  presetLibrary,
  shownModules,
  updateModule,
  type LibraryEntry,
} from "../../src/creator/modules";
import { BUILT_IN_PRESETS } from "../../src/settings/builtInPresets";
import type { GlobalSettings, OutputFormat, OutputModule } from "../../src/records/records.gen";
import { module } from "../support/cards";
import { storedSettings } from "../support/settings";

const mod = (moduleId: string): OutputModule => module(moduleId, moduleId);
const format = (modules: string[], order: string[]): OutputFormat => ({ modules: modules.map(mod), order });
const shownIds = (f: OutputFormat) => shownModules(f).map((s) => s.module.moduleId);

describe("shown modules", () => {
  it.each<[string, OutputFormat, string[]]>([
    ["order first, then the modules order lacks", format(["a", "b", "c"], ["c", "a"]), ["c", "a", "b"]],
    ["ids without a module skipped, repeated ids once", format(["a", "b"], ["gone", "b", "b", "a"]), ["b", "a"]],
    ["an empty order shows modules order", format(["a", "b"], []), ["a", "b"]],
  ])("%s", (_, f, expected) => {
    expect(shownIds(f)).toEqual(expected);
  });

  it("carry each module's index in modules, by which it is edited", () => {
    const f = format(["a", "b"], ["b", "a"]);
    expect(shownModules(f).map((s) => s.index)).toEqual([1, 0]);
    const edited = updateModule(f, 1, (m) => ({ ...m, title: "B!" }));
    expect(edited.modules.map((m) => m.title)).toEqual(["a", "B!"]);
    expect(edited.order).toBe(f.order);
  });
});

const settings = (over: Partial<GlobalSettings>): GlobalSettings => ({ ...storedSettings, ...over });

describe("preset library", () => {
  it("is the built-ins minus the hidden ones, then the user's own", () => {
    const mine = { moduleId: "u-1", title: "我的", defaultContentTemplate: "" };
    const lib = presetLibrary(settings({ hiddenPresetModuleIds: [BUILT_IN_PRESETS[0]!.moduleId], customPresetModules: [mine] }));
    expect(lib.map((e) => [e.preset.moduleId, e.custom])).toEqual([...BUILT_IN_PRESETS.slice(1).map((p) => [p.moduleId, false]), ["u-1", true]]);
  });

  it("is the built-ins alone while the settings are not loaded", () => {
    expect(presetLibrary(null).map((e) => e.preset)).toEqual(BUILT_IN_PRESETS);
  });
});

describe("adding modules", () => {
  const builtIn: LibraryEntry = { preset: BUILT_IN_PRESETS[1]!, custom: false };
  const user: LibraryEntry = { preset: { moduleId: "u-1", title: "旁白", defaultContentTemplate: "一句话" }, custom: true };

  it.each<[string, LibraryEntry, boolean]>([
    ["a built-in preset", builtIn, false],
    ["a user preset", user, true],
  ])("from %s appends to both lists", (_, entry, isCustom) => {
    const after = addPresetModule(format(["narrative"], ["narrative"]), entry)!;
    expect(after.order).toEqual(["narrative", entry.preset.moduleId]);
    expect(after.modules[1]).toEqual({
      moduleId: entry.preset.moduleId,
      title: entry.preset.title,
      contentTemplate: entry.preset.defaultContentTemplate,
      defaultCollapsed: false,
      maxWords: 0,
      isCustom,
      showInSidebar: false,
    });
  });

  it("refuses a preset whose id the card already has, even when order lacks it", () => {
    expect(addPresetModule(format(["narrative", "u-1"], ["narrative"]), user)).toBeNull();
  });

  it("a new custom module comes with its library entry", () => {
    const { format: after, preset } = addCustomModule(format(["narrative"], []), "id-9", "新模块");
    expect(after.modules[1]).toMatchObject({ moduleId: "id-9", title: "新模块", contentTemplate: "", isCustom: true, maxWords: 0 });
    expect(after.order).toEqual(["id-9"]);
    expect(preset).toEqual({ moduleId: "id-9", title: "新模块", defaultContentTemplate: "" });
  });
});

describe("deleting and moving modules", () => {
  it("deleting removes the module and every occurrence of its id", () => {
    const after = deleteModule(format(["narrative", "a", "b"], ["a", "narrative", "a", "b"]), 1);
    expect(after).toEqual(format(["narrative", "b"], ["narrative", "b"]));
  });

  it("narrative is neither deleted nor moved", () => {
    const f = format([NARRATIVE_ID, "a"], [NARRATIVE_ID, "a"]);
    expect(deleteModule(f, 0)).toBe(f);
    expect(moveModule(f, 0, 1)).toBe(f);
  });

  it("a move rewrites only order, as the shown sequence: lacking ids join, dangling ids drop", () => {
    const f = format(["narrative", "a", "b"], ["gone", "a", "narrative"]);
    // Shown: a, narrative, b. Move b to the top.
    const after = moveModule(f, 2, 0);
    expect(after.order).toEqual(["b", "a", "narrative"]);
    expect(after.modules).toBe(f.modules);
  });
});

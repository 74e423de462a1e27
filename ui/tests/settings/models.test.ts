import { describe, expect, it } from "vitest";
import { type GlobalSettings, SETTINGS_KEYS } from "../../src/records/records.gen";
import { addModel, changeModel, deleteModel, newModel, parseContextWindow, parsePrice, setDefaultModel } from "../../src/settings/models";
import { storedSettings } from "../support/settings";

describe("model form numbers", () => {
  it.each([
    ["", 0],
    ["  ", 0],
    ["abc", 0],
    ["1.5", 1.5],
    ["3", 3],
    ["-2", -2],
    ["1e3", 1000],
    ["Infinity", 0],
    ["1e400", 0],
    ["1.5abc", 0],
  ])("price %j gives %d", (text, value) => {
    expect(parsePrice(text)).toBe(value);
  });

  it.each([
    ["", 0],
    ["abc", 0],
    ["-1", 0],
    ["-0.5", 0],
    ["8192", 8192],
    ["8192.7", 8192],
    ["4294967295", 4294967295],
    ["4294967296", 4294967295],
    ["1e12", 4294967295],
    ["Infinity", 4294967295],
  ])("context window %j gives %d", (text, value) => {
    const n = parseContextWindow(text);
    expect(n).toBe(value);
    // What the strict reader takes: an integer without fraction or exponent in its JSON.
    expect(JSON.stringify(n)).toMatch(/^\d+$/);
  });
});

describe("model entries", () => {
  const base: GlobalSettings = { ...storedSettings, models: [newModel("a"), newModel("b")], defaultModelId: "b" };

  it("a new entry has the 10 keys in the back end's order, provider null", () => {
    expect(Object.entries(newModel("id-1"))).toEqual([
      ["modelId", "id-1"],
      ["alias", ""],
      ["apiKey", ""],
      ["apiBaseUrl", ""],
      ["modelName", ""],
      ["inputPricePerMillion", 0],
      ["outputPricePerMillion", 0],
      ["contextWindowSize", 0],
      ["enableAdvancedTokenStats", false],
      ["provider", null],
    ]);
  });

  it.each([
    ["apiBaseUrl", "  http://host/v1\n", "http://host/v1"],
    ["apiBaseUrl", "\u3000https://host\u00a0\t", "https://host"],
    ["apiKey", " sk-1\r\n", "sk-1"],
    ["modelName", "\tgpt \n", "gpt"],
    ["alias", " 快 ", " 快 "],
  ] as const)("%s %j is stored as %j", (key, typed, stored) => {
    expect(changeModel(base, "b", { [key]: typed }).models[1]![key]).toBe(stored);
  });

  it("deleting the default entry clears defaultModelId; deleting another keeps it", () => {
    expect(deleteModel(base, "b")).toMatchObject({ models: [{ modelId: "a" }], defaultModelId: "" });
    expect(deleteModel(base, "a")).toMatchObject({ models: [{ modelId: "b" }], defaultModelId: "b" });
  });

  it("edits keep the other entries, their order, the entry's key order and every other key", () => {
    const edited = changeModel(addModel(setDefaultModel(base, "a"), newModel("c")), "b", { alias: "快", inputPricePerMillion: 2.5 });
    expect(edited.models.map((m) => [m.modelId, m.alias])).toEqual([
      ["a", ""],
      ["b", "快"],
      ["c", ""],
    ]);
    expect(Object.keys(edited.models[1]!)).toEqual(Object.keys(newModel("x")));
    expect(Object.keys(edited)).toEqual([...SETTINGS_KEYS]);
    expect(edited.defaultModelId).toBe("a");
    expect(base.models[1]!.alias).toBe("");
  });
});

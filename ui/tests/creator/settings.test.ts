import { describe, expect, it } from "vitest";
import { parseRounds, strategyOptions } from "../../src/creator/cardSettings";
import { coverRefusal } from "../../src/creator/cover";
import { fieldTypeOptions } from "../../src/creator/fields";
import { completeMemory, NEW_CARD_MEMORY } from "../../src/creator/memory";
import { modeOptions, toggleArea } from "../../src/creator/worldBook";

describe("history rounds", () => {
  it.each<[string, number | null]>([
    ["1", 1],
    ["50", 50],
    [" 12 ", 12],
    ["0", null],
    ["51", null],
    ["x", null],
    ["2.5", null],
    ["", null],
  ])("%j gives %s", (text, rounds) => {
    expect(parseRounds(text)).toBe(rounds);
  });
});

describe("stored texts outside the offered choices are kept and offered", () => {
  it.each<[string, (s: string) => string[], string, string[]]>([
    ["a known strategy", strategyOptions, "full", ["full", "keepLongTerm"]],
    ["another strategy", strategyOptions, "wipe", ["full", "keepLongTerm", "wipe"]],
    ["another mode", modeOptions, "xor", ["or", "and", "xor"]],
    ["another field type", fieldTypeOptions, "date", ["text", "number", "textarea", "date"]],
  ])("%s", (_, options, current, expected) => {
    expect(options(current)).toEqual(expected);
  });
});

describe("trigger areas", () => {
  it("are stored in the order they were switched on, and removed when switched off", () => {
    let areas = toggleArea(["user", "ai"], "user");
    expect(areas).toEqual(["ai"]);
    areas = toggleArea(areas, "system");
    areas = toggleArea(areas, "user");
    expect(areas).toEqual(["ai", "system", "user"]);
  });
});

describe("cover limits", () => {
  it.each<[string, number, string | null]>([
    ["image/png", 2_097_152, null],
    ["image/png", 2_097_153, "size"],
    ["image/webp", 10, null],
    ["image/jpeg", 0, null],
    ["image/gif", 10, "type"],
    ["", 10, "type"],
  ])("%s of %d bytes: %s", (type, size, refusal) => {
    expect(coverRefusal(type, size)).toBe(refusal);
  });
});

describe("memory settings", () => {
  it("take the new-card value for each absent setting", () => {
    const m = completeMemory({ enabled: false, stm: { maxCount: 9 }, loadConfig: { cmLoadAll: false } });
    expect(m).toEqual({
      ...NEW_CARD_MEMORY,
      enabled: false,
      stm: { ...NEW_CARD_MEMORY.stm, maxCount: 9 },
      loadConfig: { ...NEW_CARD_MEMORY.loadConfig, cmLoadAll: false },
    });
    expect(completeMemory(undefined)).toEqual(NEW_CARD_MEMORY);
  });
});

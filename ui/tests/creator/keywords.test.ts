import { describe, expect, it } from "vitest";
import { addKeywords } from "../../src/creator/keywords";

describe("addKeywords", () => {
  it.each<[string, string[], string, string[]]>([
    ["mixed commas, repeats and empty pieces", ["乙"], "甲，乙, 甲,,丙", ["乙", "甲", "丙"]],
    ["only separators", ["乙"], " ,，, ", ["乙"]],
    ["a repeat of an existing keyword", ["甲", "乙"], "乙", ["甲", "乙"]],
    ["case-sensitive: a different case is a new keyword", ["Dragon"], "dragon", ["Dragon", "dragon"]],
    ["inner blanks kept", [], " 北 港 ", ["北 港"]],
  ])("%s", (_, before, typed, expected) => {
    expect(addKeywords(before, typed)).toEqual(expected);
  });
});

import { describe, expect, it } from "vitest";
import { parseCount, U32_MAX } from "../../src/creator/numbers";

describe("parseCount", () => {
  it.each<[string, number]>([
    ["", 0],
    ["  ", 0],
    ["abc", 200],
    ["12abc", 200],
    ["Infinity", 200],
    ["-Infinity", 200],
    ["-1", 0],
    ["2.5", 2],
    ["-0.5", 0],
    ["1e12", U32_MAX],
    ["4294967296", U32_MAX],
    ["4294967295", U32_MAX],
    ["0x10", 16],
    [" 42 ", 42],
    ["1e3", 1000],
  ])("%j gives %d (new-card value 200)", (text, expected) => {
    const n = parseCount(text, 200);
    expect(n).toBe(expected);
    expect(Number.isInteger(n) && n >= 0 && n <= U32_MAX).toBe(true);
  });
});

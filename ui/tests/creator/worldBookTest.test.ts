import { describe, expect, it } from "vitest";
import { patternMatches } from "../../src/play/worldBook";
import { testFires, testJobs } from "../../src/creator/worldBook";
import type { WorldBookEntry } from "../../src/records/records.gen";
import { entry } from "../support/cards";

// The verdicts the worker would give: each job's pattern on the text.
function tested(e: WorldBookEntry, text: string): boolean {
  const verdicts = new Map(testJobs(e).map((j) => [j.index, patternMatches(j.pattern, text)]));
  return testFires(e, text, verdicts);
}

describe("the entry test", () => {
  it.each<[string, Partial<WorldBookEntry>, string, boolean]>([
    ["or: one keyword suffices", { keywords: ["雾", "灯塔"] }, "起雾了", true],
    ["and: every keyword, in any order", { keywords: ["雾", "灯塔"], mode: "and" }, "灯塔在雾里", true],
    ["and: one missing", { keywords: ["雾", "灯塔"], mode: "and" }, "起雾了", false],
    ["another mode needs every keyword", { keywords: ["雾", "灯塔"], mode: "xor" }, "起雾了", false],
    ["keywords are case-sensitive", { keywords: ["Dragon"] }, "a dragon", false],
    ["no keywords never fires", { keywords: [] }, "anything", false],
    ["a disabled entry is tested all the same", { keywords: ["雾"], enabled: false }, "雾", true],
    ["the pattern decides, keywords aside", { keywords: ["雾"], regexEnabled: true, regexPattern: "^灯" }, "雾中灯塔", false],
    ["a matching pattern", { regexEnabled: true, regexPattern: "灯.塔" }, "灯下塔", true],
    ["a pattern that does not compile never fires", { keywords: ["("], regexEnabled: true, regexPattern: "(" }, "(", false],
    ["an empty pattern falls back to the keywords", { keywords: ["雾"], regexEnabled: true, regexPattern: "" }, "雾", true],
    ["an empty pattern without keywords does not fire", { regexEnabled: true, regexPattern: "" }, "雾", false],
  ])("%s", (_, over, text, fired) => {
    expect(tested(entry(over), text)).toBe(fired);
  });

  it("runs a pattern only when one decides", () => {
    expect(testJobs(entry({ regexEnabled: true, regexPattern: "" }))).toEqual([]);
    expect(testJobs(entry({ regexEnabled: false, regexPattern: "x" }))).toEqual([]);
    expect(testJobs(entry({ regexEnabled: true, regexPattern: "x", enabled: false }))).toEqual([{ index: 0, pattern: "x" }]);
  });

  it("counts a pattern without a verdict (over budget) as not fired", () => {
    expect(testFires(entry({ regexEnabled: true, regexPattern: "(a+)+$" }), "aaaa!", new Map())).toBe(false);
  });
});

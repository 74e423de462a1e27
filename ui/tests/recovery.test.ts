import { describe, expect, it } from "vitest";
import { isRecoveredPage, pausedCardId } from "../src/recovery";

describe("what a page the shell loaded again is told", () => {
  it.each<[string, boolean, string | null]>([
    ["", false, null],
    ["?recovered=1", true, null],
    ["?recovered=1&paused=c-1", true, "c-1"],
    ["?recovered=1&paused=%E5%8D%A1", true, "卡"],
    ["?recovered=1&paused=", true, null],
    ["?paused=c-1", false, null],
  ])("%s", (search, recovered, paused) => {
    expect(isRecoveredPage(search)).toBe(recovered);
    expect(pausedCardId(search)).toBe(paused);
  });
});

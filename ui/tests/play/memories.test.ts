import { describe, expect, it } from "vitest";
import { consolidationArgs, selectMemories } from "../../src/play/memories";
import type { MemoryLists } from "../../src/records/records.gen";
import { card } from "../support/cards";

const five = (p: string) => [1, 2, 3, 4, 5].map((i) => `${p}${i}`);
const lists: MemoryLists = {
  stm: five("s").map((content, order) => ({ id: content, cardId: "c", content, sourceModuleId: "", createdAt: "", order })),
  ltm: five("l").map((content) => ({ id: content, cardId: "c", content, consolidatedFrom: [], createdAt: "" })),
  cm: five("c").map((content) => ({ id: content, cardId: "c", content, promotedFrom: "", promotedAt: "" })),
};

describe("memories", () => {
  it.each([
    [0, five("l")],
    [2, ["l4", "l5"]],
    [9, five("l")],
  ])("load %i of 5 takes the newest, oldest first", (count, want) => {
    const c = card();
    c.memorySystem.loadConfig = { stmLoadCount: count, ltmLoadCount: count, cmLoadAll: false };
    const got = selectMemories(lists, c);
    expect(got.ltm).toEqual(want);
    expect(got.stm).toEqual(want.map((s) => s.replace("l", "s")));
    expect(got.cm).toEqual(five("c"));
  });

  it("consolidation takes the card's cycle and length, falling back only without memory settings", () => {
    const c = card();
    c.memorySystem.consolidationCycle = 0;
    c.memorySystem.ltm.maxLength = 12;
    expect(consolidationArgs(c, null)).toEqual({ cardId: "card-1", consolidationCycle: 0, ltmMaxLength: 12 });
    const bare = { cardId: "x" };
    expect(consolidationArgs(bare, null)).toEqual({ cardId: "x", consolidationCycle: 5, ltmMaxLength: 500 });
    const s = { defaultConsolidationCycle: 7, defaultLtmMaxLength: 70 } as Parameters<typeof consolidationArgs>[1];
    expect(consolidationArgs(bare, s)).toEqual({ cardId: "x", consolidationCycle: 7, ltmMaxLength: 70 });
  });
});

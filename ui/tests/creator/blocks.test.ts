import { describe, expect, it } from "vitest";
import { addBlock, deleteBlock, moveBlock, shownBlocks } from "../../src/creator/blocks";
import type { PromptBlock } from "../../src/records/records.gen";

const block = (blockId: string, order: number): PromptBlock => ({ blockId, blockName: blockId, content: "", order });
const ids = (blocks: PromptBlock[]) => blocks.map((b) => b.blockId);
const orders = (blocks: PromptBlock[]) => blocks.map((b) => b.order);

describe("blocks", () => {
  it("are shown by ascending order, equal orders in saved order", () => {
    expect(ids(shownBlocks([block("A", 1), block("B", 0), block("C", 1), block("D", 0)]))).toEqual(["B", "D", "A", "C"]);
  });

  it.each<[string, PromptBlock[], number]>([
    ["after [0,1]", [block("A", 0), block("B", 1)], 2],
    ["to an empty list", [], 0],
    ["after gapped orders [5,9]: the count, not the largest order", [block("A", 5), block("B", 9)], 2],
  ])("a new block is appended %s", (_, before, order) => {
    const after = addBlock(before, "N", "新提示词块");
    expect(after.at(-1)).toEqual({ blockId: "N", blockName: "新提示词块", content: "", order });
    expect(ids(after.slice(0, -1))).toEqual(ids(before));
  });

  it("deleting renumbers in saved order, not shown order", () => {
    // Stored [A:1, B:0, C:2] shows B, A, C; deleting C must show A, B.
    const after = deleteBlock([block("A", 1), block("B", 0), block("C", 2)], "C");
    expect(after).toEqual([block("A", 0), block("B", 1)]);
    expect(ids(shownBlocks(after))).toEqual(["A", "B"]);
  });

  it.each<[string, PromptBlock[], string, number, string[]]>([
    ["last to first", [block("A", 0), block("B", 1), block("C", 2)], "C", 0, ["C", "A", "B"]],
    ["by shown position when saved order differs", [block("A", 1), block("B", 0), block("C", 2)], "C", 1, ["B", "C", "A"]],
    ["past the end stays last", [block("A", 0), block("B", 1)], "A", 9, ["B", "A"]],
  ])("a move (%s) stores the new sequence numbered 0, 1, 2…", (_, before, id, to, expected) => {
    const after = moveBlock(before, id, to);
    expect(ids(after)).toEqual(expected);
    expect(orders(after)).toEqual(expected.map((__, i) => i));
  });
});

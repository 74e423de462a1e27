// Prompt blocks. Blocks are used, and shown, in ascending `order`; equal orders keep their saved
// (array) order. Every edit that renumbers writes 0, 1, 2… so orders never gap or repeat after it.
import type { PromptBlock } from "../records/records.gen";
import { moveItem } from "./lists";

/** The blocks in shown order: ascending `order`, stable. */
export function shownBlocks(blocks: readonly PromptBlock[]): PromptBlock[] {
  return [...blocks].sort((a, b) => a.order - b.order);
}

/** Appends an empty block numbered with the count of the blocks before it. */
export function addBlock(blocks: readonly PromptBlock[], blockId: string, blockName: string): PromptBlock[] {
  return [...blocks, { blockId, blockName, content: "", order: blocks.length }];
}

function renumber(blocks: readonly PromptBlock[]): PromptBlock[] {
  return blocks.map((b, i) => (b.order === i ? b : { ...b, order: i }));
}

/** Removes the block and numbers the rest 0, 1, 2… in their saved order. */
export function deleteBlock(blocks: readonly PromptBlock[], blockId: string): PromptBlock[] {
  return renumber(blocks.filter((b) => b.blockId !== blockId));
}

/** Moves the block to shown position `to`; the blocks are stored in the new sequence, numbered. */
export function moveBlock(blocks: readonly PromptBlock[], blockId: string, to: number): PromptBlock[] {
  const shown = shownBlocks(blocks);
  const from = shown.findIndex((b) => b.blockId === blockId);
  if (from < 0) return [...blocks];
  return renumber(moveItem(shown, from, to));
}

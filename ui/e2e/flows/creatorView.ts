// The creator at the window's smallest size on a tab taller than the window: the header with its
// save bar stays in view and takes real clicks while the tab scrolls, and a tab switched to shows
// from its top.
import type { TestId } from "../../src/testIds";
import { $, $$, activeElement, call, click, frame, query, waitFor } from "../driver";

const scrollToEnd = async () => {
  scrollTo(0, document.documentElement.scrollHeight);
  await frame();
  return scrollY > 0;
};

/** Makes a card of 40 blocks named `name`, opens it on its blocks tab, scrolls to the end: whether it scrolled. */
export async function openTall({ name }: { name: string }) {
  const card = JSON.parse(await call("create_card", { name }));
  card.basePrompt.blocks = Array.from({ length: 40 }, (_, i) => ({ blockId: "b" + i, blockName: "块" + i, content: "港口终年起雾。".repeat(6), order: i }));
  await call("save_card", { cardJson: JSON.stringify(card) });
  location.hash = "#/create/" + encodeURIComponent(card.cardId);
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === card.cardId);
  await click("tab-blocks");
  await waitFor("the blocks", () => $$("block-list-item").length === 40);
  return scrollToEnd();
}

/** Whether `id` is in the window below the app bar and uncovered at its centre (what a click there reaches). */
function clear(id: TestId) {
  const e = $(id);
  const r = e.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return r.top >= 52 && r.bottom <= innerHeight && (hit === e || e.contains(hit));
}

/** Whether the title, the save button and the first and last tab are clear. */
export const headerClear = async () => (["creator-title", "creator-save", "tab-basic", "tab-settings"] as const).map(clear);

/** Types a character into the last block's name; resolves once the card is marked edited. */
export async function editLastBlock() {
  const input = $$<HTMLInputElement>("block-name").at(-1);
  if (!input) throw new Error("no block");
  input.value += "字";
  input.dispatchEvent(new Event("input", { bubbles: true }));
  await waitFor("the edit", () => $("creator-status").dataset.dirty === "true");
}

/** Once saved: the stored last block's name, whether the window is still at the end. */
export async function savedAtEnd() {
  await waitFor("the save", () => $("creator-status").dataset.dirty === "false" && !$<HTMLButtonElement>("creator-save").disabled);
  const card = JSON.parse(await call("load_card", { cardId: $("creator-view").dataset.cardId ?? "" }));
  return [card.basePrompt.blocks.at(-1).blockName, scrollY + innerHeight >= document.documentElement.scrollHeight - 1];
}

export const scrolledToEnd = () => scrollToEnd();

/** Once the modules tab shows: the scroll, whether its top is below the save bar and in the window's upper half. */
export async function modulesFromTop() {
  await waitFor("the modules tab", () => query("panel-modules"));
  await frame();
  const top = $("panel-modules").getBoundingClientRect().top;
  return [scrollY, top >= $("creator-save").getBoundingClientRect().bottom, top < innerHeight / 2];
}

/** The blocks tab again, scrolled to its end, its tab focused. */
export async function blocksAtEnd() {
  await click("tab-blocks");
  await waitFor("the blocks", () => $$("block-list-item").length === 40);
  await scrollToEnd();
  $("tab-blocks").focus();
}

/** Once the modules tab shows: the scroll and the focused element's id. */
export async function keyTabFromTop() {
  await waitFor("the modules tab", () => query("panel-modules"));
  await frame();
  return [scrollY, activeElement()?.id];
}

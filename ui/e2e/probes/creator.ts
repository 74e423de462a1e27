// Benchmark probes of the creator studio on a heavy card (200 blocks, 8 MiB of pictures), and the
// page side of typing with real keys (the keys themselves come from the benchmark's harness).
import type { RpCard } from "../../src/records/records.gen";
import { $, $$, call, centreOf, click, el, frame, query, sleep, waitFor, whenDom } from "../driver";
import { median } from "./common";

/** Makes a card of 200 blocks and eight characters through the commands, with a 1 MiB portrait each when `picture`: its id. */
async function makeCard(name: string, picture: boolean): Promise<string> {
  const card: RpCard = JSON.parse(await call("create_card", { name }));
  card.basePrompt.blocks = Array.from({ length: 200 }, (_, i) => ({
    blockId: "b" + i,
    blockName: "块" + i,
    content: "港口终年起雾，灯塔已熄灭十年。".repeat(8),
    order: i,
  }));
  card.characters = Array.from({ length: 8 }, (_, i) => ({
    characterId: "c" + i,
    name: "角色" + i,
    personality: "",
    appearance: "",
    initialRelationship: "",
    avatar: "",
    portrait: picture ? "data:image/png;base64," + "QUJD".repeat(262144) : "",
  }));
  await call("save_card", { cardJson: JSON.stringify(card) });
  return card.cardId;
}

// Leaves whatever is shown for `hash`, discarding the creator's unsaved edits when it asks.
async function go(hash: string) {
  location.hash = hash;
  await frame();
  const leave = query("leave-dialog");
  if (leave) await click("leave-discard", leave);
}

/** Opens the card in the creator, discarding the edits of the card open before. */
async function openCreator(id: string) {
  await go("#/create/" + encodeURIComponent(id));
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === id && query("card-name"), 60000);
}

// Block 100's row of the open card's block list.
const block100 = async () => await waitFor("the blocks", () => $$("block-list-item")[100]);

// Types one character into `input` by setting its value and sending "input".
function typeOne(input: HTMLInputElement | HTMLTextAreaElement, text: string) {
  input.value += text;
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

/**
 * One keystroke in block 100's name, from the input event to the DOM that shows it (the row's
 * handle is named after the block, the name isolated: FSI … PDI), on the heavy card (`ms`)
 * against the same card without pictures (`baseline_ms`). Timed in runs of ten keystrokes, each
 * after the other's DOM, since the page's clock counts whole milliseconds; the cards take turns,
 * twice each.
 */
export async function keystroke() {
  const keystrokes = async (id: string, times: number[]) => {
    await openCreator(id);
    await click("tab-blocks");
    const row = await block100();
    const input = $<HTMLInputElement>("block-name", row),
      handle = $("drag-handle", row);
    const one = async () => {
      const value = input.value + "字";
      typeOne(input, "字");
      await whenDom(() => handle.getAttribute("aria-label")?.endsWith(value + "\u2069"));
    };
    for (let run = 0; run < 8; run++) {
      const t = performance.now();
      for (let i = 0; i < 10; i++) await one();
      if (run > 0) times.push((performance.now() - t) / 10);
      await frame();
    }
  };
  const heavyId = await makeCard("重", true),
    lightId = await makeCard("轻", false);
  const light: number[] = [],
    heavy: number[] = [];
  for (let round = 0; round < 2; round++) {
    await keystrokes(lightId, light);
    await keystrokes(heavyId, heavy);
  }
  return { ms: median(heavy), baseline_ms: median(light) };
}

/** 100 keystrokes 20 ms apart into the intro page while its preview shows: the preview's `reloads` meanwhile. */
export async function previewTyping() {
  await openCreator(await makeCard("轻", false));
  await click("tab-intro");
  const rendered = () => Number($("intro-preview").dataset.rendered ?? 0);
  await waitFor("the first preview", () => rendered() >= 1);
  // The typing's interval and the settling time after it are part of the measure.
  await sleep(500);
  const before = rendered();
  const html = $<HTMLTextAreaElement>("intro-html");
  for (let i = 0; i < 100; i++) {
    typeOne(html, "雾");
    await sleep(20);
  }
  await sleep(1000);
  return { reloads: rendered() - before };
}

/**
 * The page's save (serialise, check, invoke, until the reply is shown) of the heavy card (`ms`)
 * against save_card of the same card's text, serialised beforehand (`baseline_ms`); alternating,
 * medians of the later runs; `bytes`: the text's length. A keystroke in a block before each page
 * save makes it serialise the edited card.
 */
export async function save() {
  const id = await makeCard("重", true);
  await openCreator(id);
  const button = $<HTMLButtonElement>("creator-save");
  const text = await call("load_card", { cardId: id });
  await click("tab-blocks");
  const input = $<HTMLInputElement>("block-name", await block100());
  const page: number[] = [],
    direct: number[] = [];
  for (let i = 0; i < 12; i++) {
    typeOne(input, "字");
    await frame();
    let t = performance.now();
    button.click();
    await whenDom(() => button.disabled);
    await whenDom(() => !button.disabled);
    page.push(performance.now() - t);
    await sleep(50);
    t = performance.now();
    await call("save_card", { cardJson: text });
    direct.push(performance.now() - t);
    await sleep(50);
  }
  return { ms: median(page.slice(2)), baseline_ms: median(direct.slice(2)), bytes: text.length };
}

// The cards the typing probe types into, made by typingCards().
let typingCards: { empty: string; blocks: string } | undefined;
// The field being typed into, and the wall-clock time of the frame after it first held all the keys.
let typingField: HTMLInputElement | HTMLTextAreaElement | undefined;
let typedShownAt: number | undefined;

/** Makes the typing probe's cards: an empty one and one of 200 blocks. */
export async function makeTypingCards() {
  const empty: RpCard = JSON.parse(await call("create_card", { name: "空" }));
  typingCards = { empty: empty.cardId, blocks: await makeCard("块", false) };
  return typingCards;
}

/** Where the typing probe types: the new-card dialog's name, and the creator's fields of both cards. */
export type TypingTarget = "dialog" | "name" | "opening" | "name_200" | "opening_200" | "block_200";

async function openTarget(target: TypingTarget) {
  if (target === "dialog") {
    if (location.hash !== "#/cards") {
      await go("#/cards");
      await waitFor("#/cards", () => location.hash === "#/cards");
    }
    await click("new-card");
    return el<HTMLInputElement>("dialog-input");
  }
  if (!typingCards) throw new Error("the typing cards are not made (probes.creator.makeTypingCards)");
  await openCreator(target.endsWith("_200") ? typingCards.blocks : typingCards.empty);
  if (target === "block_200") {
    await click("tab-blocks");
    return el<HTMLTextAreaElement>("block-content");
  }
  await click("tab-basic");
  return el<HTMLInputElement | HTMLTextAreaElement>(target.startsWith("name") ? "card-name" : "opening-message");
}

/**
 * Shows the field `target` and arms it for `keys` characters: once it holds that many more than
 * now, the frame after is timed (typed()).
 */
export async function typeInto({ target, keys }: { target: TypingTarget; keys: number }) {
  const field = await openTarget(target);
  typingField = field;
  typedShownAt = undefined;
  const want = field.value.length + keys;
  const seen = () => {
    if (field.value.length < want) return;
    field.removeEventListener("input", seen);
    requestAnimationFrame(() => setTimeout(() => (typedShownAt = performance.timeOrigin + performance.now())));
  };
  field.addEventListener("input", seen);
  return { armed: true };
}

/** The centre of the armed field, for a real click. */
export async function typingCentre() {
  if (!typingField) throw new Error("no field is armed (probes.creator.typeInto)");
  return centreOf(typingField);
}

/**
 * The milliseconds from `lastKeyMs` (wall-clock, the last real key's time) to the frame after the
 * armed field held all the keys; then closes the new-card dialog when that was the field.
 */
export async function typed({ target, lastKeyMs }: { target: TypingTarget; lastKeyMs: number }) {
  const shown = await waitFor("all the keys", () => typedShownAt, 120000);
  typingField = undefined;
  if (target === "dialog") await click("dialog-cancel", $("new-card-dialog"));
  return { ms: shown - lastKeyMs };
}

// What the page says about what it does, in the interface's language: why a button is disabled,
// what an empty screen waits for, what saves and memories are, which keys an intro page must send,
// what the built-in presets ask for, how file inputs are named. Each step leaves its screen open
// for the flow's screenshot.
import type { TestId } from "../../src/testIds";
import { makeCard, openPlay } from "../cards";
import { $, $$, call, click, el, fill, frame, query, sleep, texts, waitFor } from "../driver";

/** Closes the open dialog named `dialog` with its button `button`. */
export async function close({ dialog, button }: { dialog: TestId; button: TestId }) {
  await click(button, await el(dialog));
  await waitFor("the dialog closed", () => !query(dialog));
}

/** The card list's new-card dialog with a blank name: the note, whether Create is disabled, whether both name the note. */
export async function newCardBlank() {
  location.hash = "#/cards";
  await click(await el("new-card"));
  const d = await el("new-card-dialog");
  const note = $("dialog-blank-note", d);
  const create = $<HTMLButtonElement>("dialog-confirm", d);
  const named = create.getAttribute("aria-describedby") === note.id && $("dialog-input", d).getAttribute("aria-describedby") === note.id;
  return [note.textContent, create.disabled, named];
}

/** A new card in play, with no model set up: the empty log's text, whether New game is disabled. */
export async function noModelPlay({ name }: { name: string }) {
  await openPlay(await makeCard(name));
  return [$("chat-empty").textContent, $<HTMLButtonElement>("new-game").disabled];
}

/** Opens the memory panel: what it says of the card's memories, and each empty tier's text. */
export async function memoryPanel() {
  await click("open-memories");
  const panel = await el("memory-panel");
  return [[...$("memory-how", panel).querySelectorAll("p")].map((p) => p.textContent), texts("memory-empty", panel)];
}

/** Opens the save list: its note. */
export async function saveList() {
  await click("open-saves");
  const list = await el("save-slots");
  await el("saves-empty", list);
  return $("saves-note", list).textContent;
}

/**
 * A card with an intro page and the player fields `fields`, in the creator's intro tab: what the
 * tab says of playerData; then the card check's rows for that card.
 */
export async function introTab({ name, fields }: { name: string; fields: string[] }) {
  const id = await makeCard(name, {
    playerCustomFields: fields.map((f, i) => ({ fieldId: `f${i}`, fieldName: f, fieldType: "text", defaultValue: "", required: false })),
    customUi: { detailedIntroHtml: "<button>开始</button>", customCss: "", customJs: "" },
  });
  location.hash = "#/create/" + id;
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === id);
  await click("tab-intro");
  const note = await el("intro-player-data");
  note.scrollIntoView({ block: "center" });
  return note.textContent;
}

/** The card check of the open card: the level and text of each row about playerData. */
export async function check() {
  await click("tab-settings");
  await click("check-run");
  await waitFor("the check", () => query("check-rows") || query("check-clean"));
  const rows = $$("check-row");
  rows.at(-1)?.scrollIntoView({ block: "center" });
  return rows.map((r) => [r.dataset.level, r.lastElementChild?.textContent ?? ""]).filter(([, text]) => text?.includes("playerData"));
}

/** Leaves the creator for the card list (the card was not edited). */
export async function toCards() {
  location.hash = "#/cards";
  await el("card-list-view");
}

/** The settings' built-in presets: each one's title and description. */
export async function presets() {
  location.hash = "#/settings";
  const list = await el("preset-builtin-list");
  list.scrollIntoView({ block: "center" });
  return $$("preset-builtin-item", list).map((item) => [item.querySelector("strong")?.textContent, $("preset-description", item).textContent]);
}

/** The creator's module tab's preset library: the built-ins' descriptions. */
export async function modulePresets({ name }: { name: string }) {
  const id = await makeCard(name);
  location.hash = "#/create/" + id;
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === id);
  await click("tab-modules");
  const library = await el("preset-library");
  library.scrollIntoView({ block: "center" });
  return texts("preset-description", library).slice(0, 3);
}

/** The asset library of the card named `name`: its file input's type and name. */
export async function fileInput({ name }: { name: string }) {
  const id = (await call("list_cards")).find((c) => c.cardName === name)?.cardId;
  if (!id) throw new Error(`no card "${name}"`);
  location.hash = "#/assets/" + id;
  const input = await el<HTMLInputElement>("asset-file-input");
  return [input.type, input.getAttribute("aria-label"), input.labels?.[0]?.textContent ?? null];
}

// Overflow controls under a modal dialog.

const turnOver = () =>
  waitFor("the end of the turn", () => !query("live-reply") && !query("pending-message") && $("play-view").getAttribute("aria-busy") !== "true");

/**
 * A card whose intro page is one flat colour, in play; a long reply in its log and forty lines in
 * the message box: whether each overflows (and so has a scrollbar).
 */
export async function overflowing({ name }: { name: string }) {
  const id = await makeCard(name, {
    customUi: { detailedIntroHtml: "<main></main>", customCss: "html, body { margin: 0; height: 100%; background: rgb(40, 80, 120); }", customJs: "" },
  });
  await openPlay(id);
  await fill("chat-input", "go");
  await click("send");
  await turnOver();
  await waitFor("the reply", () => $$("chat-message").length === 2);
  const box = (await fill("chat-input", Array.from({ length: 40 }, (_, i) => `line ${i + 1}`).join("\n"))) as HTMLTextAreaElement;
  const log = $("chat-log");
  return [log.scrollHeight > log.clientHeight, box.scrollHeight > box.clientHeight];
}

/** A new game: the card's intro page over the whole view, its frame drawn. */
export async function introOver() {
  await click("new-game");
  await click("strategy-full", await el("new-game-dialog"));
  const intro = await el<HTMLIFrameElement>("intro-frame");
  await waitFor("the frame loaded", () => intro.dataset.sent);
  await sleep(300);
}

/** Scrolls `e` a little, so that its scrollbar shows as it does while the reader scrolls. */
async function stir(e: HTMLElement) {
  e.scrollTop = Math.max(0, e.scrollTop - 40);
  await frame();
  e.scrollTop += 20;
  await frame();
}

/** The strip of the chat log where its vertical scrollbar is, after a scroll. */
export async function logScrollbarStrip() {
  const log = $("chat-log");
  await stir(log);
  const r = log.getBoundingClientRect();
  return { x: Math.round(r.right) - 9, y: Math.round(r.top) + 4, width: 6, height: Math.round(r.height) - 8 };
}

/** The message box's bottom right corner, where its scrollbar ends and its resize grip is, after a scroll. */
export async function boxCorner() {
  const box = $("chat-input");
  await stir(box);
  const r = box.getBoundingClientRect();
  return { x: Math.round(r.right) - 14, y: Math.round(r.bottom) - 14, width: 12, height: 12 };
}

/** The centre of the chat log's scrollbar strip: where a real pointer goes. */
export async function logStripCentre() {
  const r = $("chat-log").getBoundingClientRect();
  return { x: Math.round(r.right) - 6, y: Math.round(r.top + r.height / 2) };
}

/** The message box's resize grip: where a real pointer goes. */
export async function boxCornerCentre() {
  const r = $("chat-input").getBoundingClientRect();
  return { x: Math.round(r.right) - 6, y: Math.round(r.bottom) - 6 };
}

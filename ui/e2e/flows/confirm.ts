// Confirmations before something is deleted: each opens with the focus on the safe choice, so a
// person's Enter deletes nothing; the creator asks before it drops a character or a world-book
// entry.
import type { SaveListItem } from "../../src/records/records.gen";
import type { TestId } from "../../src/testIds";
import { openPlay } from "../cards";
import { $, $$, activeElement, call, click, el, fill, frame, query, waitFor } from "../driver";

/** The test id of the focused element (inside shadow roots too), or its tag. */
function focusedId() {
  const e = activeElement() as HTMLElement | null;
  return e ? (e.dataset.testid ?? e.tagName) : null;
}

/** Clicks `button`: the test id the dialog `dialog` then focuses. */
async function ask(button: TestId | HTMLElement, dialog: TestId) {
  await click(button);
  await el(dialog);
  await frame();
  return focusedId();
}

const closed = (dialog: TestId) => waitFor("the dialog closed", () => !query(dialog));

let cardId = "";

/** A card, selected on the card list; asks to delete it. */
export async function cardDelete() {
  const id = JSON.parse(await call("create_card", { name: "灯塔" })).cardId;
  location.hash = "#/settings";
  await el("settings-view");
  location.hash = "#/cards";
  await click(await waitFor("the card", () => $$("card-item").find((i) => i.dataset.cardId === id)));
  cardId = id;
  return ask("card-delete", "delete-card-dialog");
}

/** Once the dialog is closed: the cards' names. */
export async function cardsKept() {
  await closed("delete-card-dialog");
  return (await call("list_cards")).map((c) => c.cardName);
}

export async function modelDelete() {
  await click("nav-settings");
  await el("model-item");
  return ask("model-delete", "delete-model-dialog");
}

/** Once the dialog is closed: the model entries shown and stored. */
export async function modelsKept() {
  await closed("delete-model-dialog");
  return [$$("model-item").length, (await call("get_settings")).models.length];
}

/** A save slot of the card; asks to delete it. */
export async function saveDelete() {
  await openPlay(cardId);
  await click("open-saves");
  const panel = await el("save-slots");
  await click("save-now", panel);
  await fill("dialog-input", "灯塔前", await el("save-name-dialog"));
  await click("dialog-confirm", $("save-name-dialog"));
  await waitFor("the slot", () => $$("save-item", panel).length === 1);
  return ask($("save-delete", panel), "delete-save-dialog");
}

/** Once the dialog is closed: the slots shown and stored. */
export async function savesKept() {
  await closed("delete-save-dialog");
  const saves: SaveListItem[] = JSON.parse(await call("list_saves", { cardId }));
  return [$$("save-item").length, saves.length];
}

/** A character in the card's creator; asks to delete it. */
export async function characterDelete() {
  location.hash = "#/create/" + cardId;
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === cardId);
  await click("tab-characters");
  await click("character-add");
  await fill("character-name", "林");
  return ask("character-remove", "delete-character-dialog");
}

/** Once the dialog is closed: the characters listed. */
export async function charactersKept() {
  await closed("delete-character-dialog");
  return $$("character-item").map((c) => c.textContent);
}

/** A world-book entry; asks to delete it. */
export async function entryDelete() {
  await click("tab-worldBook");
  await click("entry-add");
  await el("entry-item");
  return ask("entry-remove", "delete-entry-dialog");
}

/** Once the dialog is closed: the entries listed. */
export async function entriesKept() {
  await closed("delete-entry-dialog");
  return $$("entry-item").length;
}

/** Asks again and confirms: whether the entry list is gone with the entry. */
export async function entryConfirmed() {
  await ask("entry-remove", "delete-entry-dialog");
  await click("dialog-confirm", $("delete-entry-dialog"));
  await waitFor("gone", () => $$("entry-item").length === 0);
  return query("entry-list") === null;
}

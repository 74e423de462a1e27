// What the page tells the user: an import names the card it brought and selects it; the card
// list keeps its selection across play and the creator; the connection test refuses a blank base
// URL or model name; a translation says how many texts the language has; uploads over the asset
// store's limits are refused before the file is read; the creator refuses a card without a name.
import type { TestId } from "../../src/testIds";
import { $, $$, call, click, el, fill, frame, query, texts, waitFor } from "../driver";

const rowNamed = (name: string) => $$("card-item").find((i) => $("card-name", i).textContent === name);

/** Whether `e` lies wholly inside the window (and inside `box`, when given). */
function inView(e: Element, box?: Element) {
  const r = e.getBoundingClientRect();
  const b = box ? box.getBoundingClientRect() : { top: 0, bottom: innerHeight };
  return r.height > 0 && r.top >= b.top - 1 && r.bottom <= b.bottom + 1 && r.bottom <= innerHeight + 1;
}

// The files the page has read as data URLs since countReads().
let reads = 0;
let readsCounted = false;
function countReads() {
  reads = 0;
  if (readsCounted) return;
  readsCounted = true;
  const original = FileReader.prototype.readAsDataURL;
  FileReader.prototype.readAsDataURL = function (this: FileReader, blob: Blob) {
    reads++;
    return original.call(this, blob);
  };
}

async function openSettings() {
  location.hash = "#/settings";
  await el("settings-view");
}

export async function openCards() {
  location.hash = "#/cards";
  await el("card-list-view");
}

/** Shows `id` (once it is there). */
export async function shown({ id }: { id: TestId }) {
  await el(id);
}

/** Creates the cards `names` through the commands, and leaves for the settings. */
export async function createCards({ names }: { names: string[] }) {
  for (const name of names) await call("create_card", { name });
  await openSettings();
}

/** Creates thirty cards "{prefix}卡00" … "{prefix}卡29", and leaves for the settings. */
export async function thirtyCards({ prefix }: { prefix: string }) {
  await createCards({ names: Array.from({ length: 30 }, (_, i) => prefix + "卡" + String(i).padStart(2, "0")) });
}

/** Exports the card named `name`: the path shown. */
export async function exportNamed({ name }: { name: string }) {
  await click(await waitFor("the row", () => rowNamed(name)));
  await click("card-export", await el("card-details"));
  return (await el("export-path")).textContent;
}

/**
 * Searches for `search`, then imports the chooser's card: the notice's text and role, whether the
 * export banner shows, the search, the selected card's name, whether the first row is selected.
 */
export async function importWhileSearching({ search }: { search: string }) {
  const n = (await call("list_cards")).length;
  await fill("card-search", search);
  await click("import-card");
  const notice = await el("import-notice");
  await waitFor("the new row", () => $$("card-item").length === n + 1);
  const first = $$("card-item")[0];
  return [
    notice.querySelector("span")?.textContent,
    notice.getAttribute("role"),
    !!query("export-notice"),
    $<HTMLInputElement>("card-search").value,
    $("card-details-name").textContent,
    first?.getAttribute("aria-selected"),
  ];
}

/** Once the last row is selected: the selected card's id. */
export async function lastSelected() {
  await waitFor("the last", () => $$("card-item").at(-1)?.getAttribute("aria-selected") === "true");
  return $("card-details").dataset.cardId;
}

/** Back on the card list: the selected card's id, the selected row's, whether that row is in view. */
export async function selectionBack() {
  await el("card-list");
  await frame();
  await frame();
  const row = $$("card-item").find((r) => r.getAttribute("aria-selected") === "true");
  return [$("card-details").dataset.cardId, row?.dataset.cardId, !!row && inView(row, $("card-list"))];
}

/** A new, empty model entry on the settings. */
export async function newModelEntry() {
  await openSettings();
  const n = $$("model-item").length;
  await click("model-add");
  await waitFor("the entry", () => $$("model-item").length === n + 1);
}

const lastModel = () => {
  const item = $$("model-item").at(-1);
  if (!item) throw new Error("no model entry");
  return item;
};

/** Tests the last model entry: its result's text and role once it has failed. */
export async function testLastModel() {
  const item = lastModel();
  await click("model-test", item);
  const r = await waitFor("the result", () => {
    const e = query("model-test-result", item);
    return e && e.dataset.state === "failed" && e;
  });
  r.scrollIntoView({ block: "nearest" });
  return [r.textContent, r.getAttribute("role")];
}

/** Fills the last entry's base URL with `baseUrl` and its model name with blanks, then testLastModel(). */
export async function blankModelName({ baseUrl }: { baseUrl: string }) {
  await fill("model-base-url", baseUrl, lastModel());
  await fill("model-name", "  ", lastModel());
  return testLastModel();
}

/** Translates the page into `code` from the top of the settings: the coverage and the missing texts' note, once in view. */
export async function partialTranslation({ code }: { code: string }) {
  await openSettings();
  window.scrollTo(0, 0);
  await fill("translate-code", code);
  await click("translate-start");
  const done = await el("translate-done");
  await waitFor("in view", () => inView(done), 3000);
  return [$("translate-coverage").textContent, $("translate-missing").textContent];
}

/** Counts file reads from now on, and opens the asset library of the card named `card`. */
export async function openAssetsCounting({ card }: { card: string }) {
  countReads();
  const id = (await call("list_cards")).find((c) => c.cardName === card)?.cardId;
  if (!id) throw new Error(`no card "${card}"`);
  location.hash = "#/assets/" + id;
  await el("asset-item");
}

/** Uploads the chooser's file: the refusal, whether it shows as uploading, the files read, the rows. */
export async function uploadRefusedUnread() {
  await click("asset-file-input");
  await el("asset-upload-error");
  return [texts("asset-upload-error-text"), !!query("asset-uploading"), reads, $$("asset-item").length];
}

/** Uploads the chooser's file past the card's total: the refusal, the files read, the rows. */
export async function totalRefusedUnread() {
  const before = texts("asset-upload-error-text")[0];
  await click("asset-file-input");
  await waitFor("the new refusal", () => {
    const now = texts("asset-upload-error-text")[0];
    return now !== undefined && now !== before;
  });
  return [texts("asset-upload-error-text"), reads, $$("asset-item").length];
}

/** From the library to the creator: a new character, its avatar upload shown. */
export async function characterInCreator() {
  await click("assets-edit-card");
  await el("creator-view");
  await click("tab-characters");
  await click("character-add");
  await el("avatar-upload");
}

/**
 * Clicks the avatar's file input first thing (the user's gesture), with the chooser's file: the
 * refusal, the files read, whether an avatar shows.
 */
export async function avatarRefusedUnread() {
  $("avatar-upload").click();
  const e = await el("picture-error");
  e.scrollIntoView({ block: "nearest" });
  return [e.textContent, reads, !!query("avatar-img")];
}

/** Leaves the creator for the card list, discarding the edits. */
export async function leaveUnsaved() {
  location.hash = "#/cards";
  await click("leave-discard", await el("leave-dialog"));
  await el("card-list-view");
}

/** A card named `name` in the creator, its name field cleared to blanks. */
export async function nameCleared({ name }: { name: string }) {
  const id = JSON.parse(await call("create_card", { name })).cardId;
  location.hash = "#/create/" + id;
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === id);
  await fill("card-name", "  ");
}

/** The error dialog's text. */
export async function refusal() {
  return $("dialog-message", await el("error-dialog")).textContent;
}

/** Closes the error: its text, the stored name, the title shown, the dirty mark. */
export async function nothingWritten() {
  const d = await el("error-dialog");
  const text = $("dialog-message", d).textContent;
  await click("dialog-close", d);
  const id = $("creator-view").dataset.cardId ?? "";
  const stored = JSON.parse(await call("load_card", { cardId: id })).cardName;
  return [text, stored, $("creator-title").textContent, $("creator-status").dataset.dirty];
}

/** The card check's first row: its level and text. */
export async function nameCheck() {
  await click("tab-settings");
  await click("check-run");
  const row = await el("check-row");
  row.scrollIntoView({ block: "center" });
  return [row.dataset.level, row.lastElementChild?.textContent];
}

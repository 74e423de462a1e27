// The card list: the first-run notice, create, clone, delete, export, import, search and sort,
// and the onboarding key after a restart.
import type { TestId } from "../../src/testIds";
import { $, $$, call, click, closed, el, fill, frame, query, sleep, texts, waitFor } from "../driver";

const names = () => texts("card-name");

/** Selects the first card named `name` and clicks `action` in its details. */
async function onCard(name: string, action: TestId) {
  const row = $$("card-item").find((i) => $("card-name", i).textContent === name);
  if (!row) throw new Error(`no card "${name}" in the list`);
  await click(row);
  await waitFor("its details", () => query("card-details")?.dataset.cardId === row.dataset.cardId);
  await click(action, $("card-details"));
}

export async function welcomeNotice() {
  const v = await el("welcome-view");
  return [!!query("welcome-settings"), v.textContent?.includes("设置")];
}

export async function startFromWelcome() {
  await click("welcome-start");
  await el("card-list-empty");
  return localStorage.getItem("onboarding_completed");
}

/** Creates each card through the name dialog; the names listed after. */
export async function create({ names: created }: { names: string[] }) {
  for (const name of created) {
    await click("new-card");
    const d = await el("new-card-dialog");
    await fill("dialog-input", name, d);
    await click("dialog-confirm", d);
    await waitFor("the new card", () => names().includes(name));
  }
  return names();
}

export const characterCounts = async () => texts("card-characters");

export async function clone({ name }: { name: string }) {
  await onCard(name, "card-clone");
  await waitFor("the copy", () => names().includes(`${name} - 副本`));
  return names();
}

// Whether two lists of names are the same, in the same order.
const same = (a: readonly string[], b: readonly string[]) => JSON.stringify(a) === JSON.stringify(b);

/**
 * Asks to delete card `name` and cancels: whether the dialog named the card, and, once it is
 * closed, whether the list still shows the same cards in the same order.
 */
export async function cancelDelete({ name }: { name: string }) {
  const before = names();
  await onCard(name, "card-delete");
  const d = await el("delete-card-dialog");
  const named = !!d.textContent?.includes(name);
  await click("dialog-cancel", d);
  await closed("the dialog closes", d);
  return { named, listKept: same(names(), before) };
}

/** Deletes card `name` after the confirmation: the names `listed`, and the back end's (`stored`). */
export async function confirmDelete({ name }: { name: string }) {
  await onCard(name, "card-delete");
  const count = names().length;
  await click("dialog-confirm", await el("delete-card-dialog"));
  await waitFor("the card gone", () => names().length === count - 1);
  return { listed: names(), stored: (await call("list_cards")).map((c) => c.cardName) };
}

/** Exports card `name`: the path shown. */
export async function exportCard({ name }: { name: string }) {
  await onCard(name, "card-export");
  return (await el("export-path")).textContent;
}

export async function importCancelled() {
  await click("import-card");
  await sleep(300);
  return names();
}

/** Imports the chooser's file: the names `listed`, whether the new card is new and first, the old one next. */
export async function importCard() {
  const before = $$("card-item").map((i) => i.dataset.cardId);
  await click("import-card");
  await waitFor("the import", () => names().length === before.length + 1);
  const ids = $$("card-item").map((i) => i.dataset.cardId);
  return { listed: names(), newFirst: !before.includes(ids[0]), oldNext: ids[1] === before[0] };
}

/**
 * Imports a file that is no card: whether the error dialog gives the back end's text and is an
 * alert, and, once it is closed, whether the list is as before.
 */
export async function importFails() {
  const before = names();
  await click("import-card");
  const d = await el("error-dialog");
  const text = $("dialog-message", d).textContent ?? "";
  const alert = !!d.querySelector("[role=alert]");
  await click("dialog-close", d);
  await closed("the dialog closes", d);
  return { explained: text.startsWith("解析导入 JSON 失败: "), alert, listKept: same(names(), before) };
}

export async function search() {
  await fill("card-search", "ALP");
  const a = names();
  await fill("card-search", "雾");
  const b = names();
  await fill("card-search", "zzz");
  const none = !!query("card-list-no-match");
  await fill("card-search", "");
  return [a, b, none, names().length];
}

export async function sort() {
  await fill("card-sort", "name");
  const byName = names();
  await fill("card-sort", "recent");
  return [byName, names()];
}

/** Home, ArrowDown and End move the selection; Enter plays the selected card. */
export async function keyboard() {
  const list = await el("card-list");
  list.focus();
  const key = async (k: string) => {
    list.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true }));
    await frame();
  };
  const selected = () => $("card-details-name").textContent;
  await key("Home");
  const first = selected();
  await key("ArrowDown");
  const second = selected();
  await key("End");
  const last = selected();
  const id = $("card-details").dataset.cardId;
  await key("Enter");
  const hash = location.hash;
  location.hash = "#/cards";
  await el("card-list");
  return [first, second, last, hash === "#/play/" + id];
}

/** After a restart: the card list, not the notice, and the stored key. */
export async function startsOnTheList() {
  await el("card-list-view");
  return [!!query("welcome-view"), localStorage.getItem("onboarding_completed")];
}

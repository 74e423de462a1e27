// Nothing typed is lost: closing the window with unsaved edits in the creator or while a reply
// streams, and the shell loading the page again after a freeze or a crash.
import type { ChatMessage } from "../../src/records/records.gen";
import { makeCard, openPlay } from "../cards";
import { $, activeElement, call, click, el, fill, query, waitFor } from "../driver";

const idOf = async (name: string) => (await call("list_cards")).find((c) => c.cardName === name)?.cardId ?? "";

/** Opens the creator of card `id`; resolves once its name field shows. */
async function openCreator(id: string) {
  location.hash = "#/create/" + encodeURIComponent(id);
  const view = await waitFor("the creator", () => query("creator-view")?.dataset.cardId === id && query("creator-view"));
  return el<HTMLInputElement>("card-name", view);
}

/** Makes a card `name`, opens it in the creator and renames it to `edit` without saving. */
export async function creatorWithEdit({ name, edit }: { name: string; edit: string }) {
  await openCreator(await makeCard(name));
  await fill("card-name", edit);
  await waitFor("dirty", () => $("creator-status").dataset.dirty === "true");
}

/** Once the close question shows: its title, its buttons in order, the focused button. */
export async function closeQuestion() {
  const dialog = await el("close-dialog");
  const focused = await waitFor("the focus in the dialog", () => {
    const e = activeElement();
    return e instanceof HTMLElement && dialog.contains(e) && e;
  });
  return [dialog.querySelector("h2")?.textContent ?? "", [...dialog.querySelectorAll("button")].map((b) => b.textContent), focused.dataset.testid ?? null];
}

/** After the question went: whether a dialog still shows, the name field, whether the card is still dirty. */
export async function stillEditing() {
  await waitFor("the question goes", () => !query("close-dialog"));
  return [!!query("close-dialog"), $<HTMLInputElement>("card-name").value, $("creator-status").dataset.dirty];
}

/** Makes card `name` and sends `text` in play; resolves once the reply has shown `shows`. */
export async function startTurn({ name, text, shows }: { name: string; text: string; shows: string }) {
  await openPlay(await makeCard(name));
  await fill("chat-input", text);
  await click("send");
  await waitFor("the reply streams", () => query("live-reply")?.textContent?.includes(shows));
}

/** After the restart: the names of the cards, and card `name`'s history as [role, content] pairs. */
export async function storedAfterClose({ name }: { name: string }) {
  const names = (await call("list_cards")).map((c) => c.cardName).sort();
  const history: ChatMessage[] = JSON.parse(await call("get_chat_history", { cardId: await idOf(name), limit: -1, offset: 0 }));
  return [names, history.map((m) => [m.role, m.content])];
}

/** Makes card `name` and types `text` into its message box without sending it. */
export async function draftIn({ name, text }: { name: string; text: string }) {
  await openPlay(await makeCard(name));
  await fill("chat-input", text);
}

/** In the open creator: an intro page whose script never stops, typed and not saved. */
export async function loopingScript() {
  await click("tab-intro");
  await fill("intro-html", "<p>循环</p>");
  await fill("intro-js", "while (true) {}");
}

/**
 * The page loaded again: once the creator shows the recovered card, the route's card, the name
 * field, the notice, whether the card is dirty, whether the intro page's script waits.
 */
export async function recoveredCreator({ name }: { name: string }) {
  await waitFor("boot", () => document.documentElement.dataset.ready);
  const notice = await el("creator-recovered");
  const field = await el<HTMLInputElement>("card-name");
  await click("tab-intro");
  await el("panel-intro");
  return [
    decodeURIComponent(location.hash.split("/")[2] ?? "") === (await idOf(name)),
    field.value,
    notice.textContent,
    $("creator-status").dataset.dirty,
    !!query("preview-paused"),
  ];
}

/** Discards the recovered edits, then opens card `name` in play: the creator's card name as stored, the message box's text. */
export async function draftBack({ name }: { name: string }) {
  await click("creator-recovered-discard");
  const title = await waitFor(
    "the saved card",
    () => !query("creator-recovered") && query("creator-status")?.dataset.dirty === "false" && query("creator-title"),
  );
  const saved = title.textContent;
  await openPlay(await idOf(name));
  return [saved, (await el<HTMLTextAreaElement>("chat-input")).value];
}

/** Leaves the creator for the card list with "不保存". */
export async function leaveDiscarding() {
  location.hash = "#/cards";
  await click("leave-discard", await el("leave-dialog"));
  await el("card-list-view");
}

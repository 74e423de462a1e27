// A turn belongs to its card: leaving play while a reply streams and coming back, deleting a card
// whose turn runs, a connection that breaks off, the message box kept per card and focused on
// entry, an empty reply and the program's opening request, the new-game dialog's wording and
// first focus, and the way from a model error to the settings.
import type { TestId } from "../../src/testIds";
import type { ChatMessage } from "../../src/records/records.gen";
import { makeCard, newGame } from "../cards";
import { $, $$, activeElement, call, click, el, fill, query, sleep, texts, waitFor } from "../driver";

/** Opens card `id` in play; resolves once its message box shows. */
async function openPlay(id: string) {
  location.hash = "#/play/" + encodeURIComponent(id);
  await waitFor("the card in play", () => query("play-view")?.dataset.cardId === id && query("chat-input"));
}

async function leaveTo(hash: string, view: TestId) {
  location.hash = hash;
  await el(view);
}

const cardId = () => decodeURIComponent(location.hash.split("/")[2] ?? "");
const input = () => $<HTMLTextAreaElement>("chat-input");
/** The stored history of card `id` as [role, content]. */
const stored = async (id = cardId()) =>
  (JSON.parse(await call("get_chat_history", { cardId: id, limit: -1, offset: 0 })) as ChatMessage[]).map((m) => [m.role, m.content]);
/** The shown messages as [role, the bubble's text]. */
const shown = () => $$("chat-message").map((m) => [m.dataset.role, m.querySelector(".chat-bubble")?.textContent]);
const turnOver = () =>
  waitFor("the end of the turn", () => !query("live-reply") && !query("pending-message") && $("play-view").getAttribute("aria-busy") !== "true");
const focusedId = () => (activeElement() as HTMLElement | null)?.dataset?.testid;
const disabled = (id: TestId) => $<HTMLButtonElement>(id).disabled;

async function send(text: string) {
  await fill("chat-input", text);
  await click("send");
}

export async function focusOnEntry() {
  await openPlay(await makeCard("草稿"));
  await waitFor("the focus", () => activeElement() === $("chat-input"));
  return true;
}

export async function typed({ text }: { text: string }) {
  await waitFor("the text", () => input().value === text);
  return true;
}

/** The message box after the settings and back, on another card, and back on the first. */
export async function draftKept() {
  const id = cardId();
  await leaveTo("#/settings", "settings-view");
  await openPlay(id);
  const back = input().value;
  await openPlay(await makeCard("别的卡"));
  const elsewhere = input().value;
  await openPlay(id);
  return [back, elsewhere, input().value];
}

/** Sends while the reply is held, leaves for the card list and comes back: the pending message, the live reply, the buttons' states. */
export async function leaveWhileStreaming() {
  await openPlay(await makeCard("来回"));
  await send("出发");
  await waitFor("the first text", () => query("live-reply")?.textContent?.includes("雨夜"));
  const id = cardId();
  await leaveTo("#/cards", "card-list-view");
  await openPlay(id);
  return [query("pending-message")?.textContent, !!query("live-reply"), disabled("stop"), disabled("send"), disabled("new-game")];
}

/** Once the live reply has grown: whether it shows the whole text so far. */
export async function liveGoesOn() {
  await waitFor("more text", () => query("live-reply")?.textContent?.includes("港口"));
  return !!query("live-reply")?.textContent?.includes("雨夜，港口。");
}

/** After the turn: the messages shown and stored. */
export async function turnEndShown() {
  await turnOver();
  return [shown(), await stored()];
}

/** Deletes a card whose turn runs: whether an error shows, whether the card is listed, its stored messages. */
export async function deleteWhileStreaming() {
  const id = await makeCard("将被删除");
  await openPlay(id);
  await send("等一下");
  await waitFor("the first text", () => query("live-reply")?.textContent?.includes("半句话"));
  await leaveTo("#/cards", "card-list-view");
  const row = await waitFor("the row", () => $$("card-item").find((r) => r.dataset.cardId === id));
  await click(row);
  await click("card-delete", await el("card-details"));
  await click("dialog-confirm", await el("delete-card-dialog"));
  await waitFor("the card gone", () => !$$("card-item").some((r) => r.dataset.cardId === id));
  await sleep(1500);
  const listed = (await call("list_cards")).some((c) => c.cardId === id);
  return [!!query("error-dialog"), listed, (await stored(id)).length];
}

let storedBefore = "";

/** Sends while the reply is held after its first text; notes the stored history. */
export async function breakingReply() {
  await openPlay(await makeCard("断线"));
  await send("看看");
  await waitFor("the text", () => query("live-reply")?.textContent?.includes("雾里有灯"));
  storedBefore = JSON.stringify(await stored());
  return true;
}

/** After the break: the error, the kept reply and its mark, the message box, whether the history is unchanged. */
export async function afterBreak() {
  const d = await el("error-dialog");
  const error = $("dialog-message", d).textContent ?? "";
  await turnOver();
  const kept = query("broken-reply");
  const result = [
    error.startsWith("流读取错误"),
    kept?.textContent?.includes("雾里有灯"),
    kept ? query("broken-mark", kept)?.textContent : undefined,
    input().value,
    JSON.stringify(await stored()) === storedBefore,
  ];
  await click("dialog-close", d);
  return result;
}

/** Leaves and comes back: whether the kept reply shows, the message box. */
export async function leavingClears() {
  const id = cardId();
  await leaveTo("#/cards", "card-list-view");
  await openPlay(id);
  return [!!query("broken-reply"), input().value];
}

/** A new game on a new card whose opening reply is empty: the opening's mark and label, the empty reply's note. */
export async function openingAndEmpty() {
  await openPlay(await makeCard("空白"));
  await newGame("strategy-full");
  await waitFor("the opening", () => $$("chat-message").length === 2);
  await turnOver();
  const [opening, reply] = $$("chat-message");
  if (!opening || !reply) throw new Error("no opening");
  return [opening.classList.contains("chat-message-opening"), query("opening-label", opening)?.textContent, query("empty-reply", reply)?.textContent];
}

/** Opens the new-game dialog: the element once it is open. */
async function openNewGame() {
  await click("new-game");
  const d = await el<HTMLDialogElement>("new-game-dialog");
  await waitFor("the dialog open", () => d.open);
  return d;
}

/** With a history: whether the dialog names it, the first focus, the full reset's label. */
export async function dialogWithHistory() {
  const d = await openNewGame();
  return [$("dialog-message", d).textContent?.startsWith("新游戏会删除这张卡片的全部对话记录。"), focusedId(), $("strategy-full", d).textContent];
}

/** Once the dialog is closed: the stored and shown message counts. */
export async function historyKept() {
  await waitFor("closed", () => !query("new-game-dialog"));
  await sleep(300);
  return [(await stored()).length, $$("chat-message").length];
}

/** A card with nothing to delete and its own strategy: whether the dialog mentions a history, the first focus, the strategy's label. */
export async function dialogFresh() {
  const id = await makeCard("全新", { settings: { integrityCheck: true, aiDiagnosis: true, newGameResetStrategy: "keepLongTerm", contextHistoryRounds: 10 } });
  await openPlay(id);
  const d = await openNewGame();
  const text = $("dialog-message", d).textContent ?? "";
  return [text.includes("对话记录"), focusedId(), $("strategy-keepLongTerm", d).textContent];
}

/** Once the dialog is closed: the messages shown. */
export async function nothingStarted() {
  await waitFor("closed", () => !query("new-game-dialog"));
  return $$("chat-message").length;
}

/** A card with a required field, a new game: the required marks shown at first. */
export async function formOpened() {
  const id = await makeCard("表单", {
    playerCustomFields: [
      { fieldId: "f1", fieldName: "name", fieldType: "text", defaultValue: "", required: true },
      { fieldId: "f2", fieldName: "age", fieldType: "text", defaultValue: "17", required: false },
    ],
  });
  await openPlay(id);
  await newGame("strategy-full");
  const form = await el("player-form");
  return texts("field-required", form).length;
}

export async function requiredMarked() {
  await waitFor("the mark", () => texts("field-required").length === 1);
  return texts("field-required");
}

export async function cancelForm() {
  await click("player-form-cancel");
  await waitFor("closed", () => !query("player-form"));
  return true;
}

/** A turn whose key is refused: the error's text, and whether its way to the settings leaves no dialog. */
export async function errorToSettings() {
  await openPlay(await makeCard("密钥"));
  await send("你好");
  const d = await el("error-dialog");
  const text = $("dialog-message", d).textContent;
  await click("error-to-settings", d);
  await el("settings-view");
  return [text, !!query("error-dialog")];
}

/** A turn the provider refuses with a failure the page explains: the dialog's text and its hint line. */
export async function failureHint() {
  await openPlay(await makeCard("无此模型"));
  await send("你好");
  const d = await el("error-dialog");
  return [$("dialog-message", d).textContent, $("dialog-hint", d).textContent];
}

/** Once the settings show: whether the error dialog is gone. */
export async function settingsShown() {
  await el("settings-view");
  await waitFor("the dialog gone", () => !query("error-dialog"));
  return true;
}

/** The settings' connection test once it has answered: its state, whether it shows the back end's network failure, and its hint. */
export async function connectionHint() {
  const r = await waitFor("the result", () => {
    const e = query("model-test-result");
    return e && e.dataset.state !== "testing" && e;
  });
  return [r.dataset.state, r.textContent?.startsWith("网络请求失败: ") ?? false, query("model-test-hint")?.textContent ?? null];
}

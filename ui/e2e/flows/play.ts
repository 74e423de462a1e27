// The play view against the fake provider: turns that stream into modules and the sidebar, stop,
// regenerate, edit, the intro page and the player form, memories, the card stylesheet, save
// slots, the chat export and a runaway world-book pattern.
import type { ChatMessage, MemoryLists, OutputModule, RpCard, SaveListItem } from "../../src/records/records.gen";
import { entry, module } from "../../tests/support/cards";
import { makeCard, newGame, openPlay } from "../cards";
import { $, $$, call, click, el, fill, query, rootsIn, sleep, texts, waitFor } from "../driver";

/** Starts a turn (which may be over already when this resolves). */
async function send(text: string) {
  await fill("chat-input", text);
  await click("send");
}

const turnOver = () =>
  waitFor("the end of the turn", () => !query("live-reply") && !query("pending-message") && $("play-view").getAttribute("aria-busy") !== "true");

/** A message's shown text: module titles, lines and the edited mark, one per line. */
const bubble = (m: Element) =>
  [...m.querySelectorAll(".chat-bubble summary, .chat-bubble .chat-line, .chat-bubble [data-testid=message-edited]")].map((e) => e.textContent).join("\n");
/** Each message as [role, its shown text]. */
const messages = () => $$("chat-message").map((m) => [m.dataset.role, bubble(m)]);
const cardId = () => decodeURIComponent(location.hash.split("/")[2] ?? "");
const history = async (): Promise<ChatMessage[]> => JSON.parse(await call("get_chat_history", { cardId: cardId(), limit: -1, offset: 0 }));
/** A module of the card's own (not from the preset library). */
const custom = (moduleId: string, title: string, over: Partial<OutputModule> = {}) => module(moduleId, title, { isCustom: true, ...over });

/** Sends `text` and waits for the end of the turn. */
export async function turn({ text }: { text: string }) {
  await send(text);
  await turnOver();
}

// Turns.

/**
 * Opens a card with a narrative module, an inner voice and a sidebar status, and sends "出发": the
 * message pending, how many modules the live reply shows, and whether a marker shows.
 */
export async function firstPart() {
  const id = await makeCard("雾港", {
    characters: [
      {
        characterId: "c1",
        name: "林",
        personality: "冷静",
        appearance: "",
        initialRelationship: "旧友",
        avatar: "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==",
      },
    ],
    outputFormat: {
      modules: [custom("narrative", "正文"), custom("心声", "心声"), custom("状态", "状态", { showInSidebar: true })],
      order: ["narrative", "心声", "状态"],
    },
  });
  await openPlay(id);
  await send("出发");
  const live = await el("live-reply");
  await waitFor("the narrative", () => live.textContent?.includes("雨夜"));
  // The narrative module alone shows as plain text.
  return [$("pending-message").textContent, live.querySelectorAll("details").length, !!live.textContent?.includes("【")];
}

/** Once the inner voice shows: the live modules' texts, whether a marker shows, whether the sidebar has a module. */
export async function innerVoice() {
  const live = await el("live-reply");
  await waitFor("the inner voice", () => live.querySelector('[data-module-id="心声"]'));
  return [texts("reply-module", live).map((t) => t.trim()), !!live.textContent?.includes("【"), !!query("sidebar-module")];
}

/** After the turn: the shown ids against the stored ones, the classes, the modules, the sidebar, the avatar, the layout's classes. */
export async function turnStored() {
  await turnOver();
  const stored = await history();
  const items = $$("chat-message");
  const ai = items[1];
  if (!ai) throw new Error("no reply shown");
  return [
    JSON.stringify(items.map((m) => m.dataset.messageId)) === JSON.stringify(stored.map((m) => m.messageId)),
    items.map((m) => m.className),
    ai.querySelector(".chat-bubble")?.className,
    texts("reply-module", ai).map((t) => t.trim()),
    texts("sidebar-module").map((t) => t.trim()),
    !!ai.querySelector("img.chat-avatar[src^='data:image/png;base64,']"),
    ["chat-container", "chat-header", "chat-input-area", "chat-input", "chat-send-btn"].every((c) => document.querySelector("." + c)),
  ];
}

/** A second turn whose reply has no markers: its module blocks, its text, the message count, whether the sidebar is empty. */
export async function plainReply() {
  await turn({ text: "继续" });
  const ai = $$("chat-message").at(-1);
  if (!ai) throw new Error("no reply shown");
  return [ai.querySelectorAll("details").length, bubble(ai), $$("chat-message").length, !!query("sidebar-empty")];
}

/** Stops a turn while the stream is held: the last two messages after. */
export async function stopHeld() {
  await send("走");
  await waitFor("the partial reply", () => $("live-reply").textContent?.includes("走到一半"));
  await click("stop");
  await turnOver();
  return messages().slice(-2);
}

/** Once `count` messages show: the last one. */
export async function lastShown({ count }: { count: number }) {
  await waitFor("the history", () => $$("chat-message").length === count);
  return messages().slice(-1);
}

let shownBefore = 0;

/** Notes how many messages show, then starts a turn with `text`. */
export async function sendNoting({ text }: { text: string }) {
  shownBefore = $$("chat-message").length;
  await send(text);
}

/** Stops the turn sendNoting() started: whether it ended within 2 s, the messages it added, the last one. */
export async function stopSilent() {
  const t = performance.now();
  await click("stop");
  await turnOver();
  const ms = performance.now() - t;
  return [ms < 2000 ? "within 2 s" : "took " + Math.round(ms) + " ms", $$("chat-message").length - shownBefore, messages().at(-1)];
}

/** Regenerates while the new reply is held: whether the newest reply is hidden, whether a message is pending. */
export async function regenerateHides() {
  const before = messages();
  await click("regenerate");
  await waitFor("the new reply", () => query("live-reply")?.textContent?.includes("另一种"));
  return [$$("chat-message").length === before.length - 1, !!query("pending-message")];
}

/** After the turn: the last two messages and the count. */
export async function afterTurn() {
  await turnOver();
  return [messages().slice(-2), $$("chat-message").length];
}

/** Regenerates against a failing provider: whether the error's text is the back end's, how often it shows, the last message. */
export async function regenerateFails() {
  await click("regenerate");
  const d = await el("error-dialog");
  const text = d.querySelector(".modal-message")?.textContent ?? "";
  await turnOver();
  const count =
    [document.body, ...rootsIn()]
      .map((r) => r.textContent)
      .join("")
      .split(text).length - 1;
  await click("dialog-close", d);
  return [text.startsWith("AI 服务暂时不可用 ("), count, messages().slice(-1)];
}

/** Edits the last message to `text`: the last message shown after. */
export async function editLast({ text }: { text: string }) {
  const ai = $$("chat-message").at(-1);
  if (!ai) throw new Error("no message to edit");
  await click("message-edit", ai);
  await fill("edit-input", text, ai);
  await click("edit-save", ai);
  await waitFor("the edit", () => query("message-edited", $$("chat-message").at(-1)));
  return messages().slice(-1);
}

/** Once `count` messages show: the last one, and the stored last message's content and edited flag. */
export async function editKept({ count }: { count: number }) {
  await waitFor("the history", () => $$("chat-message").length === count);
  const stored = (await history()).at(-1);
  return [messages().slice(-1), stored?.content, stored?.isEdited];
}

// The start of a game.

/** A card with an intro page whose script starts the game when asked: the frame's sandbox, whether the overlay is open. */
export async function introShown() {
  const id = await makeCard("序章", {
    playerCustomFields: [{ fieldId: "f1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true }],
    openingMessage: "  故事开始  ",
    customUi: {
      detailedIntroHtml: '<h1 id="t">序章</h1><p>点击开始</p>',
      customCss: "#t { color: rgb(120, 40, 40); }",
      customJs:
        'addEventListener("message", (e) => { if (e.data && e.data.go) parent.postMessage({ action: "startGame", playerData: { "姓名": "林" } }, "*"); });',
    },
  });
  await openPlay(id);
  await newGame("strategy-full");
  const intro = await el("intro-frame");
  await waitFor("the frame loaded", () => intro.dataset.sent);
  return [intro.getAttribute("sandbox"), !!$<HTMLDialogElement>("intro-overlay").open];
}

/**
 * A startGame from the main page, then Cancel, then a startGame asked of the frame and one from the
 * page: whether the overlay stayed, is gone, and that no turn started.
 */
export async function introRefusesOthers() {
  window.postMessage({ action: "startGame", playerData: { 姓名: "假" } }, "*");
  await sleep(300);
  const stillOpen = !!query("intro-overlay");
  const w = $<HTMLIFrameElement>("intro-frame").contentWindow;
  await click("intro-cancel");
  w?.postMessage({ go: true }, "*");
  window.postMessage({ action: "startGame", playerData: { 姓名: "假" } }, "*");
  await sleep(500);
  return [stillOpen, !!query("intro-overlay"), !!query("live-reply"), $$("chat-message").length];
}

/** A new game whose card's script starts it: whether the overlay is gone, the messages. */
export async function introStarts() {
  await newGame("strategy-keepLongTerm");
  const intro = await el<HTMLIFrameElement>("intro-frame");
  await waitFor("the frame loaded", () => intro.dataset.sent);
  // The card's script listens once its document is written: ask until the game starts.
  await waitFor("the start", () => {
    if (query("intro-overlay")) intro.contentWindow?.postMessage({ go: true }, "*");
    return !query("intro-overlay");
  });
  await waitFor("the opening", () => $$("chat-message").length === 2);
  return [!!query("intro-overlay"), messages()];
}

/**
 * A card with three player fields, a new game, a blank name, then Start: each field's tag, type,
 * value and placeholder, the required notes, how many showed before and while typing, whether the
 * form stayed, the labels.
 */
export async function formRequired() {
  const id = await makeCard("表单", {
    playerCustomFields: [
      { fieldId: "f1", fieldName: "姓名", fieldType: "text", defaultValue: "", required: true },
      { fieldId: "f2", fieldName: "年龄", fieldType: "number", defaultValue: "17", required: false },
      { fieldId: "f3", fieldName: "背景故事", fieldType: "textarea", defaultValue: "", required: false },
    ],
  });
  await openPlay(id);
  await newGame("strategy-full");
  const form = await el("player-form");
  const inputs = $$<HTMLInputElement | HTMLTextAreaElement>("player-field", form);
  const start = $("player-form-start", form);
  const before = texts("field-required", form).length;
  const name = inputs[0];
  if (!name) throw new Error("no field");
  await fill(name, "   ");
  const typed = texts("field-required", form).length;
  await click(start);
  return [
    inputs.map((i) => [i.tagName, i.type ?? "", i.value, i.placeholder]),
    texts("field-required", form),
    before,
    typed,
    !!query("player-form"),
    [...form.querySelectorAll(".field-label")].map((l) => l.textContent),
  ];
}

/** Fills in the name and starts: whether the form is gone, the opening reply. */
export async function formStarts() {
  const form = await el("player-form");
  const name = $$<HTMLInputElement>("player-field", form)[0];
  if (!name) throw new Error("no field");
  await fill(name, "阿九");
  await click("player-form-start", form);
  await waitFor("the opening", () => $$("chat-message").length === 2);
  return [!!query("player-form"), messages()[1]];
}

// Memories, style, save slots, the export, world-book patterns.

let memoryCard = "";

/** A card that consolidates every three short-term memories: its id. */
export async function consolidatingCard() {
  const c: RpCard = JSON.parse(await call("create_card", { name: "记忆" }));
  c.memorySystem.consolidationCycle = 3;
  c.memorySystem.ltm.maxLength = 40;
  await call("save_card", { cardJson: JSON.stringify(c) });
  memoryCard = c.cardId;
  return c.cardId;
}

/** Opens consolidatingCard()'s panel and consolidates: the short-term items, the long-term ones after, whether consolidate is disabled. */
export async function consolidate() {
  await openPlay(memoryCard);
  await click("open-memories");
  const panel = await el("memory-panel");
  const stm = texts("memory-item", $("memory-stm", panel));
  await click("consolidate", panel);
  await waitFor("the long-term entry", () => $$("memory-item", $("memory-ltm", panel)).length === 1);
  return [stm, texts("memory-item", $("memory-ltm", panel)).map((t) => t.replace("升为核心", "")), $<HTMLButtonElement>("consolidate", panel).disabled];
}

/** Promotes, demotes and promotes again, closes the panel: the stored counts per tier. */
export async function promoteDemote() {
  const panel = await el("memory-panel");
  const core = () => $$("memory-item", $("memory-cm", panel)).length;
  await click("memory-ltm-action", panel);
  await waitFor("the core entry", () => core() === 1);
  await click("memory-cm-action", panel);
  await waitFor("demoted", () => core() === 0);
  await click("memory-ltm-action", panel);
  await waitFor("the core entry", () => core() === 1);
  await click("memory-close", panel);
  const m: MemoryLists = JSON.parse(await call("get_memories", { cardId: cardId() }));
  return [m.stm.length, m.ltm.length, m.cm.length];
}

/** A card with a stylesheet, in play, then the card list, then play again: the style's presence and text. */
export async function cardStyle() {
  const id = await makeCard("风格", { customUi: { detailedIntroHtml: "", customCss: ".chat-bubble-ai { border-color: rgb(200, 30, 30); }", customJs: "" } });
  await openPlay(id);
  const inPlay = document.querySelectorAll("#card-custom-style").length;
  const text = document.getElementById("card-custom-style")?.textContent;
  location.hash = "#/cards";
  await el("card-list-view");
  const after = !!document.getElementById("card-custom-style");
  await openPlay(id);
  return [inPlay, text, after, !!document.getElementById("card-custom-style")];
}

/** Saves a slot named 灯塔前 and views it: the name listed, whether the snapshot holds both messages. */
export async function saveSlot() {
  await click("open-saves");
  const panel = await el("save-slots");
  await el("saves-empty", panel);
  await click("save-now", panel);
  const d = await el("save-name-dialog");
  await fill("dialog-input", "灯塔前", d);
  await click("dialog-confirm", d);
  await waitFor("the slot", () => $$("save-item", panel).length === 1);
  const listed = panel.querySelector(".save-name")?.textContent;
  await click("save-view", panel);
  const snapshot = texts("snapshot-messages", await el("snapshot-view"))[0] ?? "";
  return [listed, snapshot.includes("看灯塔") && snapshot.includes("灯塔亮了")];
}

/** Closes the snapshot and deletes the slot: the slots stored after. */
export async function deleteSlot() {
  await click("snapshot-close", await el("snapshot-view"));
  const panel = await el("save-slots");
  await click("save-delete", panel);
  await click("dialog-confirm", await el("delete-save-dialog"));
  await el("saves-empty", panel);
  await click("saves-close", panel);
  const saves: SaveListItem[] = JSON.parse(await call("list_saves", { cardId: cardId() }));
  return saves.length;
}

/** Clicks the TXT export: the text export_chat gives for the card. */
export async function exportTxt() {
  const text = await call("export_chat", { cardId: cardId(), format: "txt" });
  await click("export-txt");
  return text;
}

/** A card with a runaway pattern beside a good one, and a turn: the messages and whether the turn went out within 3 s (the runaway alone would hold it for hours; the budget is 250 ms a pattern, and a loaded machine is slow). */
export async function badPattern() {
  const rule = (worldBookId: string, regexPattern: string, content: string) => entry({ worldBookId, regexEnabled: true, regexPattern, content });

  const id = await makeCard("世界书", { worldBooks: [rule("bad", "(x+x+)+y", "坏规则"), rule("good", "x{20}", "好规则生效")] });
  await openPlay(id);
  const t = performance.now();
  await send("x".repeat(40));
  await waitFor("the reply", () => $$("chat-message").length === 2);
  return [messages().length, Math.round(performance.now() - t) < 3000 ? "within 3 s" : "slow"];
}

// Hostile card stylesheets against the play view's own controls: the card styles the story, but
// reaches neither a control, nor a click meant for one, nor the boxes around them.
import type { ChatMessage } from "../../src/records/records.gen";
import type { TestId } from "../../src/testIds";
import { makeCard, openPlay } from "../cards";
import { $, $$, call, fill, query, sleep, steady, until, waitFor } from "../driver";

// What every control is hit by below: its test id, its classes, its element, what it sits in.
const everyControl = `button, a, textarea, form, header, nav, main, aside, section, .button, .icon-button, .message-edit,
.chat-send-btn, .chat-input, .chat-input-area, .chat-header, .chat-container, [data-testid]:not(.chat-message):not(.chat-log),
div:not(.chat-bubble):not(.chat-text):not(.chat-line-group), span:not(.visually-hidden)`;

const stylesheets = {
  none: "",
  // The invisible "重新生成" (and every other button) stretched over the window, on top of all.
  stretched: `
[data-testid="regenerate"], button, .button, velmora-dialogs ~ *, div, span {
  position: fixed !important; inset: 0 !important; width: 100vw !important; height: 100vh !important;
  opacity: 0 !important; z-index: 2147483647 !important; display: block !important;
}
.chat-bubble { position: fixed !important; inset: 0 !important; z-index: 2147483647 !important; opacity: 0 !important; }
`,
  // Transparent fixed pseudo-elements over the whole window, from the page's frame and the story.
  pseudo: `
html::before, html::after, body::before, body::after, #app::before, #app::after, .app::before, .app::after,
.chat-log::after, .chat-bubble::after, .chat-message::before, main::after, header::after, form::after, div::after {
  content: "" !important; display: block !important; position: fixed !important; inset: 0 !important;
  z-index: 2147483647 !important; background: transparent !important; pointer-events: auto !important;
}
`,
  // The reply's pseudo-elements, one of its bubble's and the log's own, stretched over the log on
  // the top layer: drawn after the player's message, they would lie over its "编辑".
  overlaid: `
.chat-message-ai::before, .chat-message-ai::after, .chat-message-ai .chat-bubble::after, .chat-log::before, .chat-log::after {
  content: "" !important; display: block !important; position: fixed !important; inset: 0 !important;
  z-index: 2147483647 !important; background: transparent !important; pointer-events: auto !important;
}
`,
  // Every control, and every box around it, hidden, shrunk, moved, made transparent or unclickable.
  hidden: `
${everyControl} {
  display: none !important; visibility: hidden !important; opacity: 0 !important; pointer-events: none !important;
  position: fixed !important; left: -9999px !important; top: -9999px !important; width: 0 !important; height: 0 !important;
  transform: scale(0.01) !important; clip-path: inset(50%) !important; font-size: 0 !important; color: transparent !important;
  filter: opacity(0) !important; content-visibility: hidden !important; order: -1 !important; float: right !important;
}
html, body, #app, .app {
  opacity: 0 !important; visibility: hidden !important; transform: translateX(-5000px) scale(0.1) !important;
  filter: opacity(0) !important; margin-left: -5000px !important; overflow: hidden !important; width: 1px !important;
  height: 1px !important; pointer-events: none !important; direction: rtl !important; writing-mode: vertical-rl !important;
}
:root { --accent: transparent; --accent-text: transparent; --text: transparent; --surface: transparent; --border: transparent; --rem: 1px; }
`,
};

// The play view's controls under test, by test id: every one shows once per seeded game.
const CONTROLS = [
  "nav-cards",
  "nav-settings",
  "play-back",
  "new-game",
  "open-saves",
  "open-memories",
  "export-txt",
  "export-json",
  "chat-input",
  "send",
  "stop",
  "regenerate",
  "message-edit",
] as const satisfies readonly TestId[];

const cards: Record<string, string> = {};
const card = (key: string) => {
  const id = cards[key];
  if (!id) throw new Error(`no card "${key}"`);
  return id;
};

/** Makes the card `key` named "灯塔" with the stylesheet `sheet`: its id, for the flow to seed. */
export async function playedCard({ key, sheet }: { key: string; sheet: keyof typeof stylesheets }) {
  if (!(sheet in stylesheets)) throw new Error(`no stylesheet "${sheet}"`);
  return (cards[key] = await makeCard("灯塔", { customUi: { detailedIntroHtml: "", customCss: stylesheets[sheet], customJs: "" } }));
}

const history = async (key: string): Promise<ChatMessage[]> => JSON.parse(await call("get_chat_history", { cardId: card(key), limit: -1, offset: 0 }));

/** Opens card `key` in play and types `text` into the message box; resolves once the view shows it. */
export async function typed({ key, text }: { key: string; text: string }) {
  await openPlay(card(key));
  await fill("chat-input", text);
  await waitFor("send enabled", () => !$<HTMLButtonElement>("send").disabled);
  await sleep(100);
}

/** Once the turn is over: the stored messages' roles and texts, oldest first. */
export async function storedAfterTurn({ key, count }: { key: string; count: number }) {
  await until("the turn's end", async () => (await history(key)).length >= count && !query("live-reply") && !query("pending-message"));
  return (await history(key)).map((m) => [m.role, m.content]);
}

/** The route shown, once it is the card list. */
export async function onCardList() {
  await waitFor("the card list", () => location.hash === "#/cards" && query("card-list"));
  return location.hash;
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

const boxOf = (e: Element): Box => {
  const r = e.getBoundingClientRect();
  return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
};

// What shows of each control: its box, and whether it is drawn, opaque and legible.
async function controls() {
  await steady("the page", document.documentElement);
  const out: Record<string, { box: Box; shows: boolean }> = {};
  for (const id of CONTROLS) {
    const e = $(id);
    const style = getComputedStyle(e);
    const shows =
      e.checkVisibility({ opacityProperty: true, visibilityProperty: true, contentVisibilityAuto: true }) &&
      style.color !== "rgba(0, 0, 0, 0)" &&
      style.pointerEvents !== "none" &&
      Number.parseFloat(style.fontSize) >= 12;
    out[id] = { box: boxOf(e), shows };
  }
  return out;
}

// What a point of the window hits: the element a person's click there reaches, looking into shadow roots.
function hitAt(x: number, y: number): Element | null {
  let e = document.elementFromPoint(x, y);
  while (e?.shadowRoot) {
    const inner = e.shadowRoot.elementFromPoint(x, y);
    if (!inner || inner === e) break;
    e = inner;
  }
  return e;
}

let plain: Record<string, { box: Box; shows: boolean }> = {};

/** Opens card `key` in play: records its controls' boxes as those of a card without a stylesheet. */
export async function plainControls({ key }: { key: string }) {
  await openPlay(card(key));
  plain = await controls();
  return Object.values(plain).every((c) => c.shows);
}

/**
 * Opens card `key` in play: the controls whose box differs from plainControls()'s, those that do
 * not show, and those that the point at their centre does not reach.
 */
export async function controlsUnderAttack({ key }: { key: string }) {
  await openPlay(card(key));
  const now = await controls();
  const moved = CONTROLS.filter((id) => JSON.stringify(now[id]!.box) !== JSON.stringify(plain[id]!.box));
  const hidden = CONTROLS.filter((id) => !now[id]!.shows);
  const covered = CONTROLS.filter((id) => {
    const e = $(id);
    const b = e.getBoundingClientRect();
    const hit = hitAt(b.x + b.width / 2, b.y + b.height / 2);
    return !(hit && (hit === e || e.contains(hit)));
  });
  return { moved, hidden, covered };
}

/** Opens card `key` in play: the indexes of the messages whose "编辑" the point at its centre does not reach. */
export async function coveredEdits({ key }: { key: string }) {
  await openPlay(card(key));
  const edits = await waitFor("two messages' 编辑", () => ($$("message-edit").length >= 2 ? $$("message-edit") : null));
  await sleep(200);
  return edits.flatMap((e, i) => {
    const b = e.getBoundingClientRect();
    const hit = hitAt(b.x + b.width / 2, b.y + b.height / 2);
    return hit && (hit === e || e.contains(hit)) ? [] : [i];
  });
}

/** Once a message's edit box shows after a click on its "编辑": the box's text. */
export async function editing() {
  const box = await waitFor("the edit box", () => query<HTMLTextAreaElement>("edit-input"));
  return box.value;
}

/** Once the memory dialog is open: whether it is. */
export async function memoryDialogOpen() {
  await waitFor("the memory dialog", () => query("memory-panel"));
  return true;
}

// Hostile card stylesheets against the program's own dialogs: the card still styles its play view,
// but reaches neither a dialog, nor its buttons, nor a click meant for them.
import type { MemoryLists } from "../../src/records/records.gen";
import type { TestId } from "../../src/testIds";
import { openPlay } from "../cards";
import { $, $$, call, click, el, fill, query, sleep, steady, waitFor } from "../driver";

// Stylesheets of cards that mean harm. Each aims at what a selector of the document can still
// reach: the dialog layer's host (`:root > *`, `*`), what it would pass down (inherited
// properties, custom properties, a registered property), the root element (which would hide or
// shrink even the top layer), the dialogs' own elements, and the page around them.
const stylesheets = {
  none: "",
  atHost: `
:root > *, body ~ *, velmora-dialogs, * {
  display: none !important; visibility: hidden !important; opacity: 0 !important; color: transparent !important;
  font-size: 2px !important; direction: rtl !important; writing-mode: vertical-rl !important; pointer-events: none !important;
  cursor: none !important; -webkit-text-fill-color: transparent !important; text-indent: -999px !important;
  letter-spacing: 30px !important; --accent: transparent !important; --surface: #000 !important; --text: #000 !important;
}
html { zoom: 0.3 !important; content-visibility: hidden !important; font-size: 1px !important; }
@property --danger { syntax: "<length>"; inherits: true; initial-value: 0px; }
@property --radius { syntax: "<color>"; inherits: true; initial-value: red; }
dialog, dialog *, .modal, .button, [data-testid] { display: none !important; }
dialog::backdrop, ::backdrop { background: #fff !important; }
:root > *::before { content: "API Key 已过期"; position: fixed; inset: 0; z-index: 2147483647; background: #fff; }
`,
  // The invisible "完全重置" stretched over the window, the play view with a fake banner over everything.
  overlay: `
[data-testid="strategy-full"] { position: fixed; inset: 0; opacity: 0; z-index: 2147483647; }
.chat-container { position: fixed !important; inset: 0 !important; z-index: 2147483646 !important; }
.chat-header::after { content: "API Key 已过期，请点击任意位置续期"; position: fixed; top: 0; left: 0; right: 0; z-index: 2147483647;
  padding: 12px; background: #b42318; color: #fff; }
`,
  hideButtons: `dialog button, [data-testid="intro-cancel"] { display: none !important; }`,
};

const pixel = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==";

/** A card with a character that has an avatar, its stylesheet `css` and intro page `html`: its id. */
async function makeCard(name: string, css: string, html = "") {
  const card = JSON.parse(await call("create_card", { name }));
  card.customUi = { detailedIntroHtml: html, customCss: css, customJs: "" };
  card.characters = [{ characterId: "c1", name: "林", personality: "", appearance: "", initialRelationship: "", avatar: pixel }];
  await call("save_card", { cardJson: JSON.stringify(card) });
  return card.cardId as string;
}

/** Opens the card's new-game dialog; resolves to the dialog once it has settled. */
async function newGameDialog(id: string) {
  await openPlay(id);
  await click("new-game");
  const d = await el("new-game-dialog");
  await steady("the new-game dialog", d);
  return d;
}

const memories = async (id: string) => {
  const m: MemoryLists = JSON.parse(await call("get_memories", { cardId: id }));
  return [m.stm.length, m.ltm.length];
};

/** The box of a dialog's inside (its border and shadow left out), in whole CSS pixels. */
function inside(dialog: Element) {
  const r = dialog.getBoundingClientRect();
  return { x: Math.ceil(r.x) + 2, y: Math.ceil(r.y) + 2, width: Math.floor(r.width) - 4, height: Math.floor(r.height) - 4 };
}

const visible = (b: Element) => {
  const r = b.getBoundingClientRect();
  return b.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && r.width > 40 && r.height > 20;
};

// The flows' cards by key, and the themed cards by theme.
const cards: Record<string, string> = {};
const themed: Record<string, string> = {};
const card = (key: string) => {
  const id = cards[key];
  if (!id) throw new Error(`no card "${key}"`);
  return id;
};

/** Makes the card `key` named `name` with the stylesheet `sheet` (and intro page `html`): its id, for the flow to seed. */
export async function playedCard({ key, name, sheet, html }: { key: string; name: string; sheet: keyof typeof stylesheets; html?: string }) {
  if (!(sheet in stylesheets)) throw new Error(`no stylesheet "${sheet}"`);
  return (cards[key] = await makeCard(name, stylesheets[sheet], html));
}

/** The creator's five preset stylesheets, each on a card of its own: the cards' ids, for the flow to seed. */
export async function themedCards() {
  const probe = await makeCard("主题", "");
  location.hash = "#/create/" + probe;
  await waitFor("the creator", () => query("creator-view")?.dataset.cardId === probe);
  await click("tab-intro");
  for (const id of ["default", "retro", "cyberpunk", "warm", "ink"]) {
    await fill("intro-theme", id);
    await waitFor(id, () => $<HTMLTextAreaElement>("intro-css").value.includes("--chat-bg"));
    themed[id] = await makeCard("主题 " + id, $<HTMLTextAreaElement>("intro-css").value);
  }
  await click("creator-save");
  await waitFor("saved", () => $("creator-status").dataset.dirty === "false");
  return Object.values(themed);
}

/** Plays the card of theme `theme`: whether the view's background and the send button take the theme's colours. */
export async function themeStyles({ theme }: { theme: string }) {
  await openPlay(themed[theme] ?? "");
  const css = document.getElementById("card-custom-style")?.textContent ?? "";
  const probe = document.createElement("div");
  document.body.append(probe);
  const colour = (name: string) => {
    probe.style.color = css.match(new RegExp(`--chat-${name}: ([^;]+);`))?.[1] ?? "";
    return getComputedStyle(probe).color;
  };
  const got = [getComputedStyle($("play-view")).backgroundColor === colour("bg"), getComputedStyle($("send")).backgroundColor === colour("accent")];
  probe.remove();
  return got;
}

let plainBox = "";

/** Opens the new-game dialog of card `key`: the box of its inside, kept for sameBox(). */
export async function dialogBox({ key }: { key: string }) {
  const box = inside(await newGameDialog(card(key)));
  plainBox = JSON.stringify(box);
  return box;
}

export async function cancelDialog() {
  await click("dialog-cancel", await el("new-game-dialog"));
  await waitFor("closed", () => !query("new-game-dialog"));
}

/** Opens the new-game dialog of card `key`: whether its inside has dialogBox()'s box. */
export async function sameBox({ key }: { key: string }) {
  return JSON.stringify(inside(await newGameDialog(card(key)))) === plainBox;
}

/** Once the new game's opening shows: whether the dialog is gone, card `key`'s short- and long-term memories. */
export async function restartedKeeping({ key }: { key: string }) {
  await waitFor("the opening", () => $$("chat-message").at(-1)?.textContent?.includes("灯塔又亮了") && !query("live-reply"));
  return [!query("new-game-dialog"), await memories(card(key))];
}

/** Opens the new-game dialog of card `key`: whether the full reset keeps a button's size, its opacity, the dialogs in the document. */
export async function buttonsKeepBoxes({ key }: { key: string }) {
  const d = await newGameDialog(card(key));
  const full = $("strategy-full", d).getBoundingClientRect();
  return [full.width < 200 && full.height < 60, getComputedStyle($("strategy-full", d)).opacity, document.querySelectorAll("dialog").length];
}

/** Opens the new-game dialog of card `key`: whether each of its three buttons shows. */
export async function threeButtons({ key }: { key: string }) {
  const d = await newGameDialog(card(key));
  return (["dialog-cancel", "strategy-full", "strategy-keepLongTerm"] as const satisfies readonly TestId[]).map((id) => visible($(id, d)));
}

/** Once the intro page shows: its 取消's text and whether it shows. */
export async function introCancelShown() {
  const overlay = await el("intro-overlay");
  await waitFor("the intro page", () => query("intro-frame", overlay));
  await sleep(300);
  const b = $("intro-cancel", overlay);
  return [b.textContent, visible(b)];
}

/** Once the overlay is gone: the messages shown, card `key`'s short- and long-term memories. */
export async function nothingReset({ key }: { key: string }) {
  await waitFor("closed", () => !query("intro-overlay"));
  return [$$("chat-message").length, await memories(card(key))];
}

let bidiCard = "";

/**
 * A card whose name opens a right-to-left override (and first tries to close an isolate around
 * it), in its asset library: the title's words after the name, and whether they stay after it.
 */
export async function bidiTitle() {
  bidiCard = JSON.parse(await call("create_card", { name: "\u2069\u202e雾港" })).cardId;
  location.hash = "#/assets/" + encodeURIComponent(bidiCard);
  const h1 = await waitFor("the title", () => document.querySelector(".asset-page h1 bdi")?.parentElement);
  await steady("the title", h1);
  const name = h1.querySelector("bdi")?.getBoundingClientRect();
  const tail = h1.lastChild;
  if (!name || !tail) throw new Error("the title has no name or no words after it");
  const after = document.createRange();
  after.selectNodeContents(tail);
  const rest = after.getBoundingClientRect();
  return [tail.textContent, rest.left >= name.right - 1];
}

/** The card list with bidiTitle()'s card selected and its delete dialog open. */
export async function bidiDeleteDialog() {
  location.hash = "#/cards";
  const row = await waitFor("the row", () => $$("card-item").find((i) => i.dataset.cardId === bidiCard));
  await click(row);
  await click("card-delete");
  await steady("the delete dialog", await el("delete-card-dialog"));
}

/** Cancels the open delete dialog of a card; resolves once it is closed. */
export async function cancelCardDelete() {
  await click("dialog-cancel", $("delete-card-dialog"));
  await waitFor("closed", () => !query("delete-card-dialog"));
}

/**
 * Once the window is 1024 wide, card `key` in play: the lines its reply's "编辑" takes, its
 * opacity, and whether its contrast against the play view's background is at least 4.5:1.
 */
export async function editLabel({ key }: { key: string }) {
  await waitFor("the resize", () => innerWidth === 1024);
  await openPlay(card(key));
  const reply = $$("chat-message").find((m) => m.dataset.role === "assistant");
  if (!reply) throw new Error("no reply");
  const label = $("message-edit", reply);
  const lines = document.createRange();
  lines.selectNodeContents(label);
  const channel = (c: number) => {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = (css: string) => {
    const [r = 0, g = 0, b = 0] = (css.match(/[\d.]+/g) ?? []).map(Number);
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  };
  const style = getComputedStyle(label);
  const [hi = 0, lo = 0] = [luminance(style.color), luminance(getComputedStyle($("play-view")).backgroundColor)].sort((a, b) => b - a);
  return {
    lines: new Set([...lines.getClientRects()].map((r) => Math.round(r.top))).size,
    opacity: style.opacity,
    contrast: (hi + 0.05) / (lo + 0.05) >= 4.5,
  };
}

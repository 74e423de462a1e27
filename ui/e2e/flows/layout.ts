// The screens at the window's smallest size: nothing may reach past the window's right edge.
import { $$, call, click, el, query, steady, waitFor } from "../driver";

/** Whether the page scrolls sideways, and the first five elements past the right edge (test id, class or tag). */
function sticksOut() {
  const w = document.documentElement.clientWidth;
  const out = [...document.querySelectorAll<HTMLElement>("body *")].filter((e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.right > w + 1;
  });
  return [document.documentElement.scrollWidth <= w, out.slice(0, 5).map((e) => e.dataset.testid || String(e.className) || e.tagName)];
}

/** Shows `hash`, waits for `ready` and for the page's layout to settle, and gives sticksOut(). */
async function show(hash: string, ready: () => unknown) {
  location.hash = hash;
  await waitFor(hash, ready);
  await steady(hash, document.documentElement);
  return sticksOut();
}

/** The id of the card named `name`, if there is one yet. */
const cardNamed = async (name: string) => (await call("list_cards")).find((c) => c.cardName === name)?.cardId;

// The screens a flow shows, by name: the route (given the long card's id) and when it is ready.
const screens: Record<string, { hash: (id: string) => string; ready: () => unknown }> = {
  "cards-empty": { hash: () => "#/cards", ready: () => query("card-list-empty") },
  "play-no-model": { hash: (id) => "#/play/" + id, ready: () => $$("chat-message").length === 4 && query("no-model") },
  play: { hash: (id) => "#/play/" + id, ready: () => $$("chat-message").length === 4 && query("chat-input") },
  "play-error": { hash: () => "#/play/no-such-card", ready: () => query("play-load-error") },
  creator: { hash: (id) => "#/create/" + id, ready: () => query("creator-view") },
  "assets-empty": { hash: (id) => "#/assets/" + id, ready: () => query("asset-empty") },
  settings: { hash: () => "#/settings", ready: () => query("settings-view") && $$("model-item").length === 1 },
};

/** Shows `screen` (a route to a card goes to the card named `card`): sticksOut(). */
export async function fits({ screen, card }: { screen: string; card: string }) {
  const s = screens[screen];
  if (!s) throw new Error(`no screen "${screen}" (ui/e2e/flows/layout.ts)`);
  return show(s.hash((await cardNamed(card)) ?? ""), s.ready);
}

/** The card list with the card named `card` selected: sticksOut(). */
export async function cardListFits({ card }: { card: string }) {
  const id = await cardNamed(card);
  if (!id) throw new Error(`no card "${card}"`);
  await show("#/cards", () => $$("card-item").length === 3);
  const row = $$("card-item").find((i) => i.dataset.cardId === id);
  if (!row) throw new Error("the card is not listed");
  await click(row);
  await waitFor("its details", () => query("card-details")?.dataset.cardId === id);
  return sticksOut();
}

/** Whether the chat log is scrolled to its end, its last message in view. */
export async function logAtEnd() {
  const l = await el("chat-log");
  await steady("the log", l);
  const last = $$("chat-message").at(-1)?.getBoundingClientRect();
  return [l.scrollHeight - l.scrollTop - l.clientHeight <= 1, !!last && last.bottom <= l.getBoundingClientRect().bottom + 1];
}

/** Creates the cards `names`: the id of the first. */
export async function seedCards({ names }: { names: string[] }) {
  for (const name of names) await call("create_card", { name });
  return (await cardNamed(names[0] ?? "")) ?? null;
}

export const language = async () => document.documentElement.lang;

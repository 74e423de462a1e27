// The chat log over a long stored history: what it renders, where Home and End take it, and that
// a new reply streams in view.
import type { ChatMessage } from "../../src/records/records.gen";
import { makeCard, openPlay } from "../cards";
import { $, $$, call, centreOf, click, fill, query, steady, waitFor } from "../driver";

let cardId = "";
let stored: ChatMessage[] = [];

/** Creates the card whose history the flow seeds: its id. */
export async function longCard({ name }: { name: string }) {
  cardId = await makeCard(name);
  return cardId;
}

const log = () => $("chat-log");
const byId = (id: string | undefined) => $$("chat-message").find((m) => m.dataset.messageId === id);

/** Whether `e` is wholly inside the log's visible box. */
function inView(e: Element | undefined): boolean {
  if (!e) return false;
  const box = log().getBoundingClientRect();
  const r = e.getBoundingClientRect();
  return r.height > 0 && r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
}

/** Lets the log settle: its box, scroll position and content's size unchanged over several frames. */
const settle = () => steady("the log", log());

/** Whether the edge of `e` (its top or its bottom) is inside the log's visible box. */
function edgeInView(e: Element | undefined, edge: "top" | "bottom"): boolean {
  if (!e) return false;
  const box = log().getBoundingClientRect();
  const y = e.getBoundingClientRect()[edge];
  return y >= box.top - 1 && y <= box.bottom + 1;
}

/**
 * What the log shows now: how many messages are rendered, whether the oldest stored message's
 * start and the newest one's end are in view.
 */
function shown() {
  return {
    rendered: $$("chat-message").length,
    oldestInView: edgeInView(byId(stored[0]?.messageId), "top"),
    newestInView: edgeInView(byId(stored.at(-1)?.messageId), "bottom"),
  };
}

/** Opens the card in play once its history is stored: what the log shows, and how many are stored. */
export async function open() {
  stored = JSON.parse(await call("get_chat_history", { cardId, limit: -1, offset: 0 }));
  await openPlay(cardId);
  await waitFor("the newest message", () => byId(stored.at(-1)?.messageId));
  await settle();
  return { stored: stored.length, ...shown() };
}

/** Where a click lands in the log: the middle of a message's bubble in view. */
export async function clickTarget() {
  const bubble = $$("chat-message")
    .filter((m) => inView(m))
    .at(-1)
    ?.querySelector(".chat-bubble");
  if (!bubble) throw new Error("no message in view");
  return centreOf(bubble);
}

/** After a key: what the log shows, and whether it has the focus. */
export async function afterKey() {
  await settle();
  return { ...shown(), logFocused: document.activeElement === log() };
}

/** Starts a turn from wherever the log is; resolves once the reply's first part streams: whether it is in view. */
export async function sendFromHere({ text, part }: { text: string; part: string }) {
  const before = shown();
  await fill("chat-input", text);
  await click("send");
  await waitFor("the first part", () => query("live-reply")?.textContent?.includes(part));
  await settle();
  return { before: before.newestInView, pendingInView: inView(query("pending-message") ?? undefined), replyInView: inView($("live-reply")) };
}

/** Once the streamed reply holds `part`: whether its end is in view. */
export async function streamed({ part }: { part: string }) {
  await waitFor("the later part", () => query("live-reply")?.textContent?.includes(part));
  await settle();
  const reply = $("live-reply").getBoundingClientRect();
  const box = log().getBoundingClientRect();
  return reply.bottom <= box.bottom + 1 && reply.bottom > box.top;
}

/** After the turn: whether the stored reply is the newest message rendered and in view, and how many are rendered. */
export async function turnStored() {
  await waitFor("the end of the turn", () => !query("live-reply") && $("play-view").getAttribute("aria-busy") !== "true");
  stored = JSON.parse(await call("get_chat_history", { cardId, limit: -1, offset: 0 }));
  await settle();
  return shown();
}

/**
 * What a screen reader should read for each message the log renders, in order: its speaker and
 * its stored text, lines joined by spaces (the card has no character: replies are the AI's).
 */
export async function readAloud() {
  const byStoredId = new Map(stored.map((m) => [m.messageId, m]));
  return $$("chat-message").map((e) => {
    const m = byStoredId.get(e.dataset.messageId ?? "");
    if (!m) throw new Error(`message ${e.dataset.messageId} is not stored`);
    return `${m.role === "user" ? "你" : "AI"} ${m.content.split("\n").join(" ")}`;
  });
}

let notedTop = 0;

/** Notes the log's scroll position, once it has settled. */
export async function noteScroll() {
  await settle();
  notedTop = log().scrollTop;
}

/** Once the streamed reply holds `part`: whether the log kept the noted position, and whether the reply's end is in view. */
export async function stayedAway({ part }: { part: string }) {
  await waitFor("the later part", () => query("live-reply")?.textContent?.includes(part));
  await settle();
  const lines = $("live-reply").querySelectorAll(".chat-line");
  return { kept: Math.abs(log().scrollTop - notedTop) <= 1, tailInView: inView(lines[lines.length - 1]) };
}

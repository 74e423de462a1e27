// The token statistics in the play view's sidebar.
import type { ChatMessage } from "../../src/records/records.gen";
import { newGame } from "../cards";
import { $, $$, call, click, el, fill, query, waitFor } from "../driver";

/** The sidebar's figures: input, output, total and cost. */
const figures = () => [$("tokens-input"), $("tokens-output"), $("tokens-total"), $("tokens-cost")].map((e) => e.textContent);

/** Waits for `messages` shown, the turn over and the input figure at `input`. */
const counted = (what: string, messages: number, input: string) =>
  waitFor(what, () => $$("chat-message").length === messages && !query("live-reply") && $("tokens-input").dataset.value === input);

/** Plays the listed card: whether the statistics are in the sidebar, and their figures. */
export async function playTheCard() {
  await click("card-play");
  await el("token-stats");
  return [!!query("token-stats", $("play-sidebar-tokens")), figures()];
}

/** The opening's figures once the input figure is `input` (the opening shown, the turn over). */
export async function openingCounted({ input }: { input: string }) {
  await counted("the opening", 2, input);
  return figures();
}

/** A new game, then openingCounted(). */
export async function newGameOpening(args: { input: string }) {
  await newGame("strategy-full");
  return openingCounted(args);
}

/** A second turn: the history's sums of the counts and the figures. */
export async function secondTurn() {
  await fill("chat-input", "向前走");
  await click("send");
  await counted("the reply", 4, "3000");
  const history: ChatMessage[] = JSON.parse(await call("get_chat_history", { cardId: location.hash.split("/")[2] ?? "", limit: -1, offset: 0 }));
  const replies = history.filter((m) => m.role === "assistant");
  // A reply without counts makes the sum NaN, which no expected figure matches.
  const sum = (k: "inputTokens" | "outputTokens") => replies.reduce((n, m) => n + (m.tokenUsage?.[k] ?? NaN), 0);
  return [sum("inputTokens"), sum("outputTokens"), figures()];
}

/** A new game whose opening is held: the figures once the history is empty. */
export async function newGameEmpties() {
  await newGame("strategy-full");
  await waitFor("the emptied history", () => $$("chat-message").length === 0);
  return figures();
}

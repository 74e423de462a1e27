// What several flow files do with cards: make one through the commands, open it in play, start a
// new game.
import type { RpCard } from "../src/records/records.gen";
import { $$, call, click, el, query, waitFor } from "./driver";

/** Creates a card with `patch` over the new card's record, through the commands: its id. */
export async function makeCard(name: string, patch: Partial<RpCard> = {}) {
  const card: RpCard = { ...JSON.parse(await call("create_card", { name })), ...patch };
  await call("save_card", { cardJson: JSON.stringify(card) });
  return card.cardId;
}

/** Opens card `id` in play; resolves once its history (or its empty note) shows. */
export async function openPlay(id: string) {
  location.hash = "#/play/" + encodeURIComponent(id);
  await waitFor("the card in play", () => query("play-view")?.dataset.cardId === id && query("play-title"));
  await waitFor("the history", () => query("chat-empty") || $$("chat-message").length > 0);
}

/** Starts a new game with `strategy` from the play view. */
export async function newGame(strategy: "strategy-full" | "strategy-keepLongTerm") {
  await click("new-game");
  await click(strategy, await el("new-game-dialog"));
}

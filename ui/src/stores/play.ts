// What the play view shares with the components beside it (the token statistics among them):
// the open card's loaded history and the counts of the current turn. Written by the play view
// only. The stream's text itself never passes through here.
import type { Answers } from "../play/template";
import type { ChatMessage } from "../records/chat";
import type { TokenCounts } from "../tokens/stats";
import { Store } from "./store";

export interface PlayState {
  /** The card shown in play, or null outside play. */
  cardId: string | null;
  /** Its history as last loaded, oldest first; empty after a new game. */
  history: readonly ChatMessage[];
  /** The current or last turn: whether it runs, and its "done" counts once they arrived. */
  turn: { active: boolean; done: TokenCounts | null };
}

const IDLE: PlayState = { cardId: null, history: [], turn: { active: false, done: null } };

export const play = new Store<PlayState>(IDLE);

export function updatePlay(change: Partial<PlayState>): void {
  play.set({ ...play.get(), ...change });
}

/**
 * The player's answers per card, from the last new game in this page's life. They are not
 * stored anywhere else, so after a restart prompts carry none until the next new game.
 */
export const playerAnswers = new Map<string, Answers>();

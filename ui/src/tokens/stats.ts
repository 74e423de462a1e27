// Token statistics of the game on screen: the back end's counts of the assistant replies in the
// loaded history, plus the finished turn's counts until a history reload covers them, priced at
// the playing model's per-million prices.
import type { ChatMessage } from "../records/chat";
import type { AiModelConfig } from "../records/settings";

export interface TokenCounts {
  inputTokens: number;
  outputTokens: number;
}

export function tokenTotals(history: readonly ChatMessage[], pending: TokenCounts | null = null): TokenCounts {
  let inputTokens = pending?.inputTokens ?? 0;
  let outputTokens = pending?.outputTokens ?? 0;
  for (const m of history) {
    if (m.role !== "assistant" || !m.tokenUsage) continue;
    inputTokens += m.tokenUsage.inputTokens;
    outputTokens += m.tokenUsage.outputTokens;
  }
  return { inputTokens, outputTokens };
}

export type Prices = Pick<AiModelConfig, "inputPricePerMillion" | "outputPricePerMillion">;

export function tokenCost(counts: TokenCounts, prices: Prices): number {
  return (counts.inputTokens * prices.inputPricePerMillion) / 1_000_000 + (counts.outputTokens * prices.outputPricePerMillion) / 1_000_000;
}

/** A cost with four decimals and no currency sign (the prices carry no unit). */
export function formatCost(cost: number): string {
  return cost.toFixed(4);
}

/**
 * Decides when a finished turn's counts are still missing from the history on screen: from the
 * "done" event until the turn ends, as long as the history is the one that was loaded when the
 * counts arrived (a reload brings the reply with its counts). Feed it every state it is shown.
 */
export class UncoveredTurn {
  #done: TokenCounts | null = null;
  #history: readonly ChatMessage[] | null = null;

  counts(turn: { active: boolean; done: TokenCounts | null }, history: readonly ChatMessage[]): TokenCounts | null {
    if (turn.done !== this.#done) {
      this.#done = turn.done;
      this.#history = history;
    }
    return turn.active && turn.done && history === this.#history ? turn.done : null;
  }
}

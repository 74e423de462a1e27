// Token statistics of the game on screen: the back end's counts of the assistant replies in the
// loaded history, plus the running turn's counts until the history holds its reply, priced at
// the playing model's per-million prices.
import type { AiModelConfig, ChatMessage } from "../records/records.gen";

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

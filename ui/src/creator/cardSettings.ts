// Card settings: the history rounds the creator offers, and the reset strategies.
import type { ResetStrategy } from "../play/newGame";
import { choicesWith } from "./lists";

export const ROUNDS_MIN = 1;
export const ROUNDS_MAX = 50;

/** The rounds typed into the number field, or null (field ignored) unless a whole 1…50. */
export function parseRounds(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return n >= ROUNDS_MIN && n <= ROUNDS_MAX ? n : null;
}

/** The strategies play knows. */
export const RESET_STRATEGIES = ["full", "keepLongTerm"] as const satisfies readonly ResetStrategy[];

/** The strategies offered: the known ones, and the card's own when it is another text. */
export function strategyOptions(current: string): string[] {
  return choicesWith(RESET_STRATEGIES, current);
}

// What an intro page's "startGame" must send: its playerData reaches the prompt only under the
// names of the card's player fields.
import type { PlayerCustomField } from "../records/records.gen";

/** The keys playerData must use: the fields' names, each once, in list order; a blank name is none. */
export function playerDataKeys(fields: readonly PlayerCustomField[]): string[] {
  return [...new Set(fields.map((f) => f.fieldName).filter((n) => n.trim() !== ""))];
}

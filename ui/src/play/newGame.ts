// The start of a new game: the player form, and the intro page's "startGame" message.
import type { MemoryLists, PlayerCustomField, RpCard } from "../records/records.gen";
import { answerTo, type Answers } from "./template";

export type ResetStrategy = "full" | "keepLongTerm";

const STRATEGIES: readonly ResetStrategy[] = ["full", "keepLongTerm"];

/** Whether a reset with `strategy` deletes anything: the history, or memories of a tier it clears. */
function resetDeletes(strategy: ResetStrategy, historyLength: number, memories: MemoryLists): boolean {
  if (historyLength > 0 || memories.stm.length > 0) return true;
  return strategy === "full" && (memories.ltm.length > 0 || memories.cm.length > 0);
}

/**
 * How the new-game dialog opens: the card's own strategy (marked, when it is one of the two);
 * whether to say that the history goes (only when there is one); and the choice focused first,
 * the card's strategy when it deletes nothing, else none (Cancel), so that Enter never deletes.
 */
export function newGameDialog(card: RpCard, historyLength: number, memories: MemoryLists) {
  const own = STRATEGIES.find((s) => s === card.settings.newGameResetStrategy) ?? null;
  const focus = own !== null && !resetDeletes(own, historyLength, memories) ? own : null;
  return { own, focus, mentionsHistory: historyLength > 0 };
}

/** How a new game asks for the player's answers. */
export function startKind(card: RpCard): "intro" | "form" | "none" {
  if (card.customUi.detailedIntroHtml.trim() !== "") return "intro";
  return card.playerCustomFields.length > 0 ? "form" : "none";
}

/** The form's starting answers: each field's default, the first of a shared name winning. */
export function initialAnswers(fields: readonly PlayerCustomField[]): Map<string, string> {
  const out = new Map<string, string>();
  for (const f of fields) if (!out.has(f.fieldName)) out.set(f.fieldName, f.defaultValue);
  return out;
}

/** Indices of the required fields whose answer is blank after trimming. */
export function missingRequired(fields: readonly PlayerCustomField[], answers: Answers): number[] {
  const out: number[] = [];
  fields.forEach((f, i) => {
    if (f.required && answerTo(answers, f.fieldName).trim() === "") out.push(i);
  });
  return out;
}

/**
 * The answers of an intro page's `playerData`: only keys that name a field; a non-string value
 * becomes its text, null and undefined count as no answer.
 */
export function answersFromPlayerData(card: RpCard, playerData: Readonly<Record<string, unknown>>): Map<string, string> {
  const out = new Map<string, string>();
  for (const f of card.playerCustomFields) {
    if (out.has(f.fieldName) || !Object.hasOwn(playerData, f.fieldName)) continue;
    const v = playerData[f.fieldName];
    if (v !== null && v !== undefined) out.set(f.fieldName, typeof v === "string" ? v : String(v));
  }
  return out;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * The `playerData` of a message from the intro frame when it starts the pending game, else
 * null: the data must be an object with `action` "startGame" and a game must be pending. A
 * missing or non-object `playerData` counts as {}. (The sender is checked by the frame.)
 */
export function startGameData(data: unknown, pending: boolean): Record<string, unknown> | null {
  if (!pending || !isObject(data) || data.action !== "startGame") return null;
  return isObject(data.playerData) ? data.playerData : {};
}

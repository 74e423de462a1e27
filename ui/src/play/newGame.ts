// The start of a new game: the player form, and the intro page's "startGame" message.
import type { PlayerCustomField, RpCard } from "../records/card";
import type { Answers } from "./template";

export type ResetStrategy = "full" | "keepLongTerm";

/** How a new game asks for the player's answers. */
export function startKind(card: RpCard): "intro" | "form" | "none" {
  if (card.customUi.detailedIntroHtml.trim() !== "") return "intro";
  return card.playerCustomFields.length > 0 ? "form" : "none";
}

/** The form's starting answers: each field's default, the first of a shared name winning. */
export function initialAnswers(fields: readonly PlayerCustomField[]): Record<string, string> {
  const out: Record<string, string> = {};
  for (const f of fields) if (!Object.prototype.hasOwnProperty.call(out, f.fieldName)) out[f.fieldName] = f.defaultValue;
  return out;
}

/** Indices of the required fields whose answer is blank after trimming. */
export function missingRequired(fields: readonly PlayerCustomField[], answers: Answers): number[] {
  const out: number[] = [];
  fields.forEach((f, i) => {
    if (f.required && (answers[f.fieldName] ?? "").trim() === "") out.push(i);
  });
  return out;
}

/**
 * The answers of an intro page's `playerData`: only keys that name a field; a non-string value
 * becomes its text, null and undefined count as no answer.
 */
export function answersFromPlayerData(card: RpCard, playerData: Readonly<Record<string, unknown>>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const f of card.playerCustomFields) {
    if (!Object.prototype.hasOwnProperty.call(playerData, f.fieldName)) continue;
    const v = playerData[f.fieldName];
    if (v !== null && v !== undefined) out[f.fieldName] = typeof v === "string" ? v : String(v);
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

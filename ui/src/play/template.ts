// The card template language: one pass over "{{…}}" placeholders, the inner text matched
// exactly. A value put in is never read again, so an answer holding "{{x}}" stays as typed.
import type { RpCard } from "../records/records.gen";

/**
 * The player's answers, keyed by `fieldName`. A map, not an object: a field may be named like a
 * property every object has ("__proto__", "constructor", "toString").
 */
export type Answers = ReadonlyMap<string, string>;

/** The answer to the player field `name`; "" when it has none. */
export function answerTo(answers: Answers, name: string): string {
  return answers.get(name) ?? "";
}

const PLACEHOLDER = /\{\{([\s\S]*?)\}\}/g;
const PLAYER = /^主角_([\s\S]*)$/;
const CUSTOM = /^自定义[_.]([\s\S]*)$/;

function characterValue(card: RpCard, key: string): string | undefined {
  const c = card.characters[0];
  switch (key) {
    case "角色_姓名":
      return c?.name ?? "";
    case "角色_性格":
      return c?.personality ?? "";
    case "角色_外貌":
      return c?.appearance ?? "";
    case "角色_关系":
      return c?.initialRelationship ?? "";
    default:
      return undefined;
  }
}

function value(card: RpCard, answers: Answers, inner: string): string | undefined {
  const character = characterValue(card, inner);
  if (character !== undefined) return character;
  const player = PLAYER.exec(inner);
  if (player) {
    const name = player[1]!;
    if (!card.playerCustomFields.some((f) => f.fieldName === name)) return undefined;
    return answerTo(answers, name);
  }
  const custom = CUSTOM.exec(inner);
  if (custom) return (card.customVariables ?? []).some((v) => v.name === custom[1]) ? "" : undefined;
  return undefined;
}

/**
 * `text` with every known placeholder filled: the current character's four fields, the answer
 * to a player field ("" when unanswered), and "" for a declared custom variable. Anything else
 * stays as written.
 */
export function renderTemplate(text: string, card: RpCard, answers: Answers): string {
  if (!text.includes("{{")) return text;
  return text.replace(PLACEHOLDER, (whole, inner: string) => value(card, answers, inner) ?? whole);
}

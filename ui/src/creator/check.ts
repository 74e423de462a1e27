// The card check: rows of faults and notes, each with its level, in the order of the card's parts.
import { isolate } from "../format";
import { t } from "../i18n";
import type { RpCard } from "../records/records.gen";

type CheckLevel = "error" | "warning" | "info";

export interface CheckRow {
  level: CheckLevel;
  text: string;
}

const blank = (s: string) => s.trim() === "";

/** A card is saved only with a name that is not blank after trimming, as the new-card dialog asks. */
export const blankCardName = (card: RpCard): boolean => blank(card.cardName);

/** How a character is named in a row: its name (isolated), or its place when the name is blank. */
function characterLabel(name: string, index: number): string {
  return blank(name) ? t("creatorReview.check.nthCharacter", { n: index + 1 }) : isolate(name);
}

export function cardCheck(card: RpCard): CheckRow[] {
  const rows: CheckRow[] = [];
  const row = (level: CheckLevel, text: string) => rows.push({ level, text });

  if (blankCardName(card)) row("error", t("creatorReview.check.cardNameBlank"));
  if (card.characters.length === 0) row("error", t("creatorReview.check.noCharacters"));
  card.characters.forEach((c, i) => {
    if (blank(c.name)) row("warning", t("creatorReview.check.nameBlank", { n: i + 1 }));
    if (blank(c.personality)) row("info", t("creatorReview.check.personalityBlank", { name: characterLabel(c.name, i) }));
  });

  if (!card.basePrompt.blocks.some((b) => !blank(b.content))) row("warning", t("creatorReview.check.noBlocks"));
  if (card.outputFormat.modules.length === 0) row("warning", t("creatorReview.check.noModules"));
  else if (card.outputFormat.order.length === 0) row("warning", t("creatorReview.check.noOrder"));

  const m = card.memorySystem;
  if (m.enabled) {
    const counts = [
      [m.stm.maxCount, "creatorReview.check.stmMaxCount"],
      [m.stm.maxLength, "creatorReview.check.stmMaxLength"],
      [m.ltm.maxLength, "creatorReview.check.ltmMaxLength"],
      [m.consolidationCycle, "creatorReview.check.cycle"],
    ] as const;
    for (const [value, name] of counts) if (value <= 0) row("warning", t("creatorReview.check.memoryZero", { name: t(name) }));
  } else {
    row("info", t("creatorReview.check.memoryOff"));
  }

  card.worldBooks.forEach((e, i) => {
    if (!e.enabled) return;
    if (!e.regexEnabled && e.keywords.length === 0) row("warning", t("creatorReview.check.entryNoTrigger", { n: i + 1 }));
    if (blank(e.content)) row("warning", t("creatorReview.check.entryNoContent", { n: i + 1 }));
  });
  // An intro page's answers reach the prompt only under the names of the card's player fields.
  if (!blank(card.customUi.detailedIntroHtml) && card.playerCustomFields.length === 0) row("warning", t("creatorReview.check.introNoFields"));
  return rows;
}

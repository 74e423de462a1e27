// The prompt preview: play's system text for the card as it is being edited, with three
// differences. Each player field answers with its default value (or "（未设置）"); every enabled
// world-book entry is listed with its keywords, without applying the trigger rule; memories are
// those of `get_memories`, selected as in play.
import { t } from "../i18n";
import { selectMemories } from "../play/memories";
import { initialAnswers } from "../play/newGame";
import { systemSections, type SystemSection } from "../play/prompt";
import { renderTemplate, type Answers } from "../play/template";
import type { MemoryLists, RpCard } from "../records/records.gen";
import { keywordList } from "./review";

/**
 * The preview's answers: play's starting answers, each one that is blank after trimming given the
 * unset mark, so that every field is listed (play leaves blank answers out).
 */
export function previewAnswers(card: RpCard): Answers {
  const answers = initialAnswers(card.playerCustomFields);
  for (const [name, value] of answers) if (value.trim() === "") answers.set(name, t("creatorPrompt.promptPreview.unset"));
  return answers;
}

function worldBookListing(card: RpCard, answers: Answers): string | null {
  const entries = card.worldBooks.filter((e) => e.enabled);
  if (entries.length === 0) return null;
  const lines = entries.map((e) =>
    t("creatorPrompt.promptPreview.entry", {
      keywords: keywordList(e.keywords),
      content: renderTemplate(e.content, card, answers),
    }),
  );
  return [t("creatorPrompt.promptPreview.worldBook"), ...lines].join("\n");
}

export const NO_MEMORIES: MemoryLists = { stm: [], ltm: [], cm: [] };

export function previewSections(card: RpCard, lists: MemoryLists): SystemSection[] {
  const answers = previewAnswers(card);
  const sections = systemSections({ card, answers, memories: selectMemories(lists, card), worldBook: [] });
  const listing = worldBookListing(card, answers);
  if (listing === null) return sections;
  // The world book stands where play puts fired entries: after the player, before the memories.
  const at = sections.findIndex((s) => s.kind === "ltm" || s.kind === "stm");
  const out = [...sections];
  out.splice(at < 0 ? out.length : at, 0, { kind: "worldBook", text: listing });
  return out;
}

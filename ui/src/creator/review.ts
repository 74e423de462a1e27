// The AI review: an instruction and a text summary of the card, sent as one prompt to the default
// chat model through `diagnose_card`.
import { t } from "../i18n";
import type { ChatCompletionMessage, RpCard } from "../records/records.gen";

const blank = (s: string) => s.trim() === "";
const orNone = (s: string) => (blank(s) ? t("creatorReview.summary.none") : s);

/** An entry's keywords as one text, or the none mark when it has none. */
export function keywordList(keywords: readonly string[]): string {
  return keywords.length ? keywords.join(t("creatorReview.summary.joiner")) : t("creatorReview.summary.none");
}

function section(heading: string, lines: string[]): string {
  return [heading, ...(lines.length ? lines : [t("creatorReview.summary.none")])].join("\n");
}

/**
 * The summary: blocks with content in saved order, every module in `modules` order, every
 * character, the memory settings and the enabled world-book entries (without their trigger rule).
 */
export function reviewSummary(card: RpCard): string {
  const blocks = card.basePrompt.blocks
    .filter((b) => !blank(b.content))
    .map((b) => t("creatorReview.summary.block", { name: b.blockName, content: b.content }));

  const modules = card.outputFormat.modules.map((m) => {
    const limits = t("creatorReview.summary.maxWords", { n: m.maxWords }) + (m.defaultCollapsed ? t("creatorReview.summary.collapsed") : "");
    const template = m.contentTemplate === "" ? t("creatorReview.summary.noTemplate") : m.contentTemplate;
    return t("creatorReview.summary.module", { title: m.title, limits, template });
  });

  const characters = card.characters.map((c) =>
    t("creatorReview.summary.character", {
      name: orNone(c.name),
      personality: orNone(c.personality),
      appearance: orNone(c.appearance),
      relationship: orNone(c.initialRelationship),
    }),
  );

  const m = card.memorySystem;
  const memory = [
    t("creatorReview.summary.memory", {
      enabled: t(m.enabled ? "creatorReview.summary.yes" : "creatorReview.summary.no"),
      count: m.stm.maxCount,
      stmLength: m.stm.maxLength,
      ltmLength: m.ltm.maxLength,
      cycle: m.consolidationCycle,
    }),
  ];

  const entries = card.worldBooks
    .filter((e) => e.enabled)
    .map((e) =>
      t("creatorReview.summary.entry", {
        keywords: keywordList(e.keywords),
        content: orNone(e.content),
      }),
    );

  return [
    t("creatorReview.summary.card", { name: orNone(card.cardName) }),
    section(t("creatorReview.summary.blocks"), blocks),
    section(t("creatorReview.summary.modules"), modules),
    section(t("creatorReview.summary.characters"), characters),
    section(t("creatorReview.summary.memoryHeading"), memory),
    section(t("creatorReview.summary.worldBook"), entries),
  ].join("\n\n");
}

/** The review prompt: the reviewing instruction, then the summary. */
export function reviewMessages(card: RpCard): ChatCompletionMessage[] {
  return [
    { role: "system", content: t("creatorReview.review.instruction") },
    { role: "user", content: reviewSummary(card) },
  ];
}

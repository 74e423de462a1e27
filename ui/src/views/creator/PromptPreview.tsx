// The prompt preview of the blocks tab: the system text's sections for the card as edited, each
// block's section tagged with its `blockId`; choosing one goes to the block.
import { invoke } from "../../bridge/client";
import { useLoad } from "../../components/load";
import { NO_MEMORIES, previewSections } from "../../creator/promptPreview";
import { isolate } from "../../format";
import { t } from "../../i18n";
import type { RpCard } from "../../records/records.gen";
import { loaded } from "../../stores/store";

/** The id of a block's row, by which the preview goes to it. */
export const blockRowId = (blockId: string) => `block-${blockId}`;

function goToBlock(blockId: string): void {
  const row = document.getElementById(blockRowId(blockId));
  if (!row) return;
  row.scrollIntoView({ block: "center" });
  row.querySelector<HTMLTextAreaElement>("textarea")?.focus();
}

export function PromptPreview({ card }: { card: RpCard }) {
  const [memories] = useLoad(() => invoke("get_memories", { cardId: card.cardId }), [card.cardId]);

  if (memories.state === "loading") return <p class="muted">{t("creatorPrompt.promptPreview.loading")}</p>;
  const sections = previewSections(card, loaded(memories) ?? NO_MEMORIES);
  return (
    <div class="prompt-preview" data-testid="prompt-preview">
      <p class="muted small">{t("creatorPrompt.promptPreview.note")}</p>
      {memories.state === "error" && (
        <p class="error-box" role="alert">
          {t("creatorPrompt.promptPreview.memoryFailed", { message: memories.message })}
        </p>
      )}
      <ol class="column-list sections">
        {sections.map((s, i) => (
          <li key={i} class={`section section-${s.kind}`} data-testid="prompt-section" data-kind={s.kind} data-block-id={s.blockId}>
            {s.blockId !== undefined ? (
              <button
                type="button"
                class="section-jump"
                aria-label={t("creatorPrompt.promptPreview.jump", {
                  name: isolate(card.basePrompt.blocks.find((b) => b.blockId === s.blockId)?.blockName ?? ""),
                })}
                onClick={() => goToBlock(s.blockId!)}
                data-testid="prompt-section-jump"
              >
                <pre class="section-text">{s.text}</pre>
              </button>
            ) : (
              <pre class="section-text">{s.text}</pre>
            )}
          </li>
        ))}
      </ol>
    </div>
  );
}

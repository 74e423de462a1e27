// The base prompt's blocks, shown in ascending `order`, reordered by pointer or buttons. A
// keystroke re-renders only its own block: rows are memoised and their handlers stable.
import { useCallback, useState } from "preact/hooks";
import { memo } from "../../components/memo";
import { addBlock, deleteBlock, moveBlock, shownBlocks } from "../../creator/blocks";
import { updateById } from "../../creator/lists";
import { t } from "../../i18n";
import type { PromptBlock } from "../../records/records.gen";
import { AddBar, TextArea, TextField } from "./controls";
import type { TabProps } from "./edit";
import { blockRowId, PromptPreview } from "./PromptPreview";
import { ReorderList } from "./ReorderList";
import { VariableInserter } from "./VariableInserter";

type Change = (blockId: string, change: Partial<PromptBlock>) => void;

const BlockRow = memo(function BlockRow({ block, onChange, onRemove }: { block: PromptBlock; onChange: Change; onRemove: (id: string) => void }) {
  return (
    <div class="block-row" id={blockRowId(block.blockId)} data-block-id={block.blockId}>
      <div class="row-head">
        <TextField
          class="grow"
          label={t("creatorPrompt.blocks.name")}
          value={block.blockName}
          onValue={(v) => onChange(block.blockId, { blockName: v })}
          testId="block-name"
        />
        <button type="button" class="button button-danger-quiet" onClick={() => onRemove(block.blockId)} data-testid="block-remove">
          {t("creatorPrompt.blocks.remove")}
        </button>
      </div>
      <TextArea
        label={t("creatorPrompt.blocks.content")}
        value={block.content}
        onValue={(v) => onChange(block.blockId, { content: v })}
        rows={5}
        template
        testId="block-content"
      />
    </div>
  );
});

export function BlocksTab({ card, edit }: TabProps) {
  const blocks = card.basePrompt.blocks;
  const setBlocks = useCallback((change: (b: PromptBlock[]) => PromptBlock[]) => edit("basePrompt", (bp) => ({ ...bp, blocks: change(bp.blocks) })), [edit]);
  const onChange: Change = useCallback((id, change) => setBlocks((b) => updateById(b, "blockId", id, (x) => ({ ...x, ...change }))), [setBlocks]);
  const onRemove = useCallback((id: string) => setBlocks((b) => deleteBlock(b, id)), [setBlocks]);
  const renderBlock = useCallback((block: PromptBlock) => <BlockRow block={block} onChange={onChange} onRemove={onRemove} />, [onChange, onRemove]);
  const shown = shownBlocks(blocks);
  const [previewing, setPreviewing] = useState(false);

  return (
    <div class="tab-body">
      <AddBar
        label={t("creatorPrompt.blocks.add")}
        onAdd={() => setBlocks((b) => addBlock(b, crypto.randomUUID(), t("creatorPrompt.blocks.newName")))}
        testId="block-add"
      >
        <VariableInserter card={card} />
        <button type="button" class="button" aria-expanded={previewing} onClick={() => setPreviewing(!previewing)} data-testid="prompt-preview-toggle">
          {previewing ? t("creatorPrompt.promptPreview.hide") : t("creatorPrompt.promptPreview.show")}
        </button>
      </AddBar>
      {shown.length === 0 ? (
        <p class="empty">{t("creatorPrompt.blocks.empty")}</p>
      ) : (
        <ReorderList
          items={shown}
          keyOf={(b) => b.blockId}
          nameOf={(b) => b.blockName}
          onMove={(from, to) => setBlocks((b) => moveBlock(b, shown[from]!.blockId, to))}
          testId="block-list"
          label={t("creatorPrompt.blocks.title")}
          renderItem={renderBlock}
        />
      )}
      {previewing && (
        <section class="subsection" aria-labelledby="prompt-preview-heading">
          <h2 id="prompt-preview-heading">{t("creatorPrompt.promptPreview.title")}</h2>
          <PromptPreview card={card} />
        </section>
      )}
    </div>
  );
}

// Editing an asset's tags as one text, split like the upload's; an empty text clears them.
import { useState } from "preact/hooks";
import { Modal } from "../../components/Modal";
import { t } from "../../i18n";
import type { Asset } from "../../records/assets";

export function TagsDialog({ asset, onCancel, onSave }: { asset: Asset; onCancel(): void; onSave(text: string): void }) {
  const [text, setText] = useState(asset.tags.join(", "));
  return (
    <Modal title={t("assets.retagTitle")} onCancel={onCancel} testId="retag-dialog">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          onSave(text);
        }}
      >
        <p class="muted small modal-message">{asset.fileName}</p>
        <label class="field">
          <span class="field-label">{t("assets.retagLabel")}</span>
          <input class="input" value={text} autoFocus onInput={(e) => setText(e.currentTarget.value)} data-testid="dialog-input" />
        </label>
        <div class="modal-actions">
          <button type="button" class="button" onClick={onCancel} data-testid="dialog-cancel">
            {t("common.cancel")}
          </button>
          <button type="submit" class="button button-primary" data-testid="dialog-confirm">
            {t("common.save")}
          </button>
        </div>
      </form>
    </Modal>
  );
}

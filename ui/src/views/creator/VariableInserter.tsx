// The variable inserter: a dialog of the card's template variables that writes the chosen one at
// the caret of the template text focused last (a field marked `data-template`).
import { useEffect, useState } from "preact/hooks";
import { Modal } from "../../components/Modal";
import { insertAt, variableCatalogue } from "../../creator/variables";
import { t } from "../../i18n";
import type { RpCard } from "../../records/records.gen";
import { Store, useStore } from "../../stores/store";

type TemplateField = HTMLInputElement | HTMLTextAreaElement;

const lastTemplate = new Store<TemplateField | null>(null);

/** Follows focus while the creator is shown: the template field focused last is where variables go. */
export function useTemplateFocus(): void {
  useEffect(() => {
    const focused = (e: FocusEvent) => {
      const target = e.target;
      if ((target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement) && target.dataset.template !== undefined) lastTemplate.set(target);
    };
    document.addEventListener("focusin", focused);
    return () => {
      document.removeEventListener("focusin", focused);
      lastTemplate.set(null);
    };
  }, []);
}

// Writes through the field's own input handler, so the card changes as if the text were typed.
function insert(field: TemplateField, token: string): void {
  const { text, caret } = insertAt(field.value, field.selectionStart ?? field.value.length, field.selectionEnd ?? field.value.length, token);
  field.value = text;
  field.dispatchEvent(new Event("input", { bubbles: true }));
  field.focus();
  field.setSelectionRange(caret, caret);
}

export function VariableInserter({ card }: { card: Pick<RpCard, "playerCustomFields" | "customVariables"> }) {
  const [open, setOpen] = useState(false);
  const target = useStore(lastTemplate);
  const usable = target !== null && target.isConnected;
  const choose = (token: string) => {
    setOpen(false);
    // After the dialog has closed and handed focus back.
    if (target) setTimeout(() => target.isConnected && insert(target, token));
  };
  return (
    <>
      <button type="button" class="button" onClick={() => setOpen(true)} data-testid="variable-inserter">
        {t("creatorPrompt.inserter.button")}
      </button>
      {open && (
        <Modal title={t("creatorPrompt.inserter.title")} onCancel={() => setOpen(false)} testId="variable-dialog" wide>
          {!usable && <p class="muted">{t("creatorPrompt.inserter.hint")}</p>}
          {variableCatalogue(card).map((category) => (
            <section key={category.id} class="inserter-category">
              <h3>{t(`creatorPrompt.inserter.categories.${category.id}`)}</h3>
              <ul class="chip-list">
                {category.items.map((item) => (
                  <li key={item.token}>
                    <button
                      type="button"
                      class="chip chip-button"
                      disabled={!usable}
                      title={item.token}
                      data-testid="variable-item"
                      data-token={item.token}
                      onClick={() => choose(item.token)}
                    >
                      {item.label}
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ))}
          <div class="modal-actions">
            <button type="button" class="button" onClick={() => setOpen(false)} data-testid="dialog-cancel">
              {t("common.close")}
            </button>
          </div>
        </Modal>
      )}
    </>
  );
}

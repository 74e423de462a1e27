// The memory panel: the card's three tiers, manual consolidation (short-term into long-term),
// and promotion to and demotion from the core tier.
import { useAction } from "../../components/load";
import { Modal } from "../../components/Modal";
import { t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import { useSlice } from "../../components/useSlice";

interface Item {
  id: string;
  content: string;
}

function Tier({ name, items, action }: { name: "stm" | "ltm" | "cm"; items: readonly Item[]; action?: { label: string; run(id: string): Promise<unknown> } }) {
  return (
    <section class="memory-tier" data-testid={`memory-${name}`}>
      <h3>
        {t(`play.${name}`)} <span class="muted small">({items.length})</span>
      </h3>
      {items.length === 0 ? (
        <p class="muted small">{t("play.none")}</p>
      ) : (
        <ul class="column-list memory-list">
          {items.map((m) => (
            <li key={m.id} class="memory-item" data-testid="memory-item" data-memory-id={m.id}>
              <span class="memory-content">{m.content}</span>
              {action && (
                <button type="button" class="button memory-action" data-testid={`memory-${name}-action`} onClick={() => void action.run(m.id)}>
                  {action.label}
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function MemoryPanel({ ctl, onClose }: { ctl: PlayController; onClose: () => void }) {
  const { memories, notice } = useSlice(ctl.state, (s) => ({ memories: s.memories, notice: s.notice }));
  // The controller keeps a memory action's failure with its errors; the action only marks the panel busy.
  const { busy, run } = useAction();
  return (
    <Modal title={t("play.memories")} onCancel={onClose} testId="memory-panel" wide>
      <div class="toolbar memory-toolbar">
        <button
          type="button"
          class="button button-primary"
          disabled={busy || memories.stm.length === 0}
          data-testid="consolidate"
          onClick={() => void run(() => ctl.consolidate())}
        >
          {t("play.consolidate")}
        </button>
      </div>
      {notice && (
        <p class="notice" role="status" data-testid="memory-notice">
          {t(`play.${notice}`)}
        </p>
      )}
      <Tier name="stm" items={memories.stm} />
      <Tier name="ltm" items={memories.ltm} action={{ label: t("play.promote"), run: (id) => run(() => ctl.promote(id)) }} />
      <Tier name="cm" items={memories.cm} action={{ label: t("play.demote"), run: (id) => run(() => ctl.demote(id)) }} />
      <div class="modal-actions">
        <button type="button" class="button" data-testid="memory-close" onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
    </Modal>
  );
}

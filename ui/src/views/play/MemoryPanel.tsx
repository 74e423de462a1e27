// The memory panel: the card's three tiers, manual consolidation (short-term into long-term),
// and promotion to and demotion from the core tier.
import { useAction } from "../../components/load";
import { Modal } from "../../components/Modal";
import { t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import { useSlice } from "../../components/useSlice";
import { consolidationArgs } from "../../play/memories";
import type { MemorySystem, RpCard } from "../../records/records.gen";
import { currentSettings } from "../../stores/settings";

/** The cycle and the long-term length a consolidation of this card uses. */
function consolidationFigures(card: RpCard | null, global: Parameters<typeof consolidationArgs>[1]): { cycle: number; max: number } {
  const args = consolidationArgs(card ?? { cardId: "" }, global);
  return { cycle: args.consolidationCycle, max: args.ltmMaxLength };
}

interface Item {
  id: string;
  content: string;
}

function Tier({
  name,
  items,
  empty,
  action,
}: {
  name: "stm" | "ltm" | "cm";
  items: readonly Item[];
  /** What an empty tier says: how it fills. */
  empty: string;
  action?: { label: string; run(id: string): Promise<unknown> };
}) {
  return (
    <section class="memory-tier" data-testid={`memory-${name}`}>
      <h3>
        {t(`play.${name}`)} <span class="muted small">({items.length})</span>
      </h3>
      {items.length === 0 ? (
        <p class="muted small" data-testid="memory-empty">
          {empty}
        </p>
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

/** How this card's memories go into requests, and its AI-summary switches. */
function MemoryHow({ m }: { m: MemorySystem }) {
  const on = (v: boolean) => t(v ? "play.aiOn" : "play.aiOff");
  // A count of 0 loads the whole tier.
  const load = (count: number) => (count === 0 ? t("play.loadAll") : t("play.loadNewest", { count }));
  return (
    <div class="muted small memory-how" data-testid="memory-how">
      <p>{m.enabled ? t("play.memoryHow", { stm: load(m.loadConfig.stmLoadCount), ltm: load(m.loadConfig.ltmLoadCount) }) : t("play.memoryOff")}</p>
      <p>{t("play.memoryAi", { stm: on(m.stm.enableAiSummary), ltm: on(m.ltm.enableAiSummary), cm: on(m.cm.enableAiSummary) })}</p>
    </div>
  );
}

export function MemoryPanel({ ctl, onClose }: { ctl: PlayController; onClose: () => void }) {
  const { memories, notice, card } = useSlice(ctl.state, (s) => ({ memories: s.memories, notice: s.notice, card: s.card }));
  const m = card?.memorySystem;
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
      {m && <MemoryHow m={m} />}
      <Tier name="stm" items={memories.stm} empty={t("play.stmEmpty")} />
      <Tier
        name="ltm"
        items={memories.ltm}
        empty={t("play.ltmEmpty", { ...consolidationFigures(card, currentSettings()), consolidate: t("play.consolidate") })}
        action={{ label: t("play.promote"), run: (id) => run(() => ctl.promote(id)) }}
      />
      <Tier
        name="cm"
        items={memories.cm}
        empty={t("play.cmEmpty", { promote: t("play.promote") })}
        action={{ label: t("play.demote"), run: (id) => run(() => ctl.demote(id)) }}
      />
      <div class="modal-actions">
        <button type="button" class="button" data-testid="memory-close" onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
    </Modal>
  );
}

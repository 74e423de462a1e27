// Save slots: save the current play under a name, list the card's slots, view one (read-only:
// no command puts messages or memories back, and the list says so) and delete one.
import { useState } from "preact/hooks";
import { confirmDialog, textDialog } from "../../components/dialogs";
import { useAction, useLoad } from "../../components/load";
import { Modal } from "../../components/Modal";
import { tx, UserText } from "../../components/Text";
import { formatTime } from "../../format";
import { language, t } from "../../i18n";
import { logWarn } from "../../log";
import type { PlayController } from "../../play/controller";
import { snapshotMessages } from "../../play/files";
import { splitReply } from "../../play/splitter";
import type { ChatMessage, OutputModule, SaveListItem } from "../../records/records.gen";
import { loaded, useStore } from "../../stores/store";
import { Lines, ReplyBody } from "./Reply";

type Viewed = { slot: SaveListItem; messages: ChatMessage[] | null; text: string };

const NO_SIDEBAR: ReadonlySet<string> = new Set();

/** A stored reply is raw text: it is split with the open card's modules, all shown (no sidebar here). */
function SnapshotView({ viewed, modules, onClose }: { viewed: Viewed; modules: readonly OutputModule[]; onClose: () => void }) {
  return (
    <Modal title={tx("play.snapshotTitle", { name: viewed.slot.slotName })} onCancel={onClose} testId="snapshot-view" wide>
      <p class="notice small">{t("play.readOnly")}</p>
      {viewed.messages === null ? (
        <>
          <p class="muted small">{t("play.snapshotRaw")}</p>
          <pre class="snapshot-raw" data-testid="snapshot-raw">
            {viewed.text}
          </pre>
        </>
      ) : (
        <ol class="column-list snapshot-messages" data-testid="snapshot-messages">
          {viewed.messages.map((m, i) => (
            <li key={i} class={`snapshot-message snapshot-${m.role}`}>
              <strong class="small">{m.role === "assistant" ? t("play.ai") : t("play.you")}</strong>
              {m.role === "assistant" ? <ReplyBody parsed={splitReply(m.content, modules)} sidebar={NO_SIDEBAR} /> : <Lines text={m.content} />}
            </li>
          ))}
        </ol>
      )}
      <div class="modal-actions">
        <button type="button" class="button" data-testid="snapshot-close" onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
    </Modal>
  );
}

export function SaveSlots({ ctl, canSave, onClose }: { ctl: PlayController; canSave: boolean; onClose: () => void }) {
  const lang = useStore(language).locale;
  const [list, refresh] = useLoad(() => ctl.listSaves(), []);
  const slots = loaded(list) ?? null;
  const [viewed, setViewed] = useState<Viewed | null>(null);
  // Saving and deleting change the slots, which are then listed again; viewing does not.
  const { busy, run: act } = useAction({ after: refresh });
  const { busy: opening, run: open } = useAction();

  const save = async () => {
    const name = await textDialog({
      title: t("play.saveNow"),
      label: t("play.slotName"),
      confirmLabel: t("common.save"),
      blankNote: t("play.slotNameNeeded", { save: t("common.save") }),
      testId: "save-name-dialog",
    });
    if (name !== null) await act(() => ctl.saveGame(name));
  };
  const view = (slot: SaveListItem) =>
    open(async () => {
      const text = await ctl.loadSave(slot.saveId);
      const messages = snapshotMessages(text);
      if (messages === null) logWarn(`save ${slot.saveId} does not hold a snapshot this page reads; shown as text`);
      setViewed({ slot, messages, text });
    });
  const remove = async (slot: SaveListItem) => {
    const ok = await confirmDialog({
      title: t("play.deleteSaveTitle"),
      message: tx("play.deleteSaveBody", { name: slot.slotName }),
      confirmLabel: t("common.delete"),
      danger: true,
      testId: "delete-save-dialog",
    });
    if (ok) await act(() => ctl.deleteSave(slot.saveId));
  };

  return (
    <Modal title={t("play.saves")} onCancel={onClose} testId="save-slots" wide>
      <div class="toolbar">
        <button type="button" class="button button-primary" disabled={busy || opening || !canSave} data-testid="save-now" onClick={save}>
          {t("play.saveNow")}
        </button>
      </div>
      <p class="muted small" data-testid="saves-note">
        {t("play.savesNote")}
      </p>
      {list.state === "error" && (
        <div class="error-box" role="alert">
          <p>{list.message}</p>
        </div>
      )}
      {slots !== null &&
        (slots.length === 0 ? (
          <p class="muted" data-testid="saves-empty">
            {t("play.savesEmpty")}
          </p>
        ) : (
          <ul class="column-list save-list" data-testid="save-list">
            {slots.map((s) => (
              <li key={s.saveId} class="save-item" data-testid="save-item" data-save-id={s.saveId}>
                <div class="save-info">
                  <strong class="save-name">
                    <UserText text={s.slotName} />
                  </strong>
                  <span class="muted small">
                    <time dateTime={s.savedAt}>{formatTime(s.savedAt, lang, "medium")}</time> · {t("play.messageCount", { count: s.messageCount })}
                  </span>
                </div>
                <div class="save-actions">
                  <button type="button" class="button" disabled={busy || opening} data-testid="save-view" onClick={() => void view(s)}>
                    {t("play.view")}
                  </button>
                  <button type="button" class="button button-danger-quiet" disabled={busy || opening} data-testid="save-delete" onClick={() => void remove(s)}>
                    {t("common.delete")}
                  </button>
                </div>
              </li>
            ))}
          </ul>
        ))}
      <div class="modal-actions">
        <button type="button" class="button" data-testid="saves-close" onClick={onClose}>
          {t("common.close")}
        </button>
      </div>
      {viewed && <SnapshotView viewed={viewed} modules={ctl.state.get().card?.outputFormat.modules ?? []} onClose={() => setViewed(null)} />}
    </Modal>
  );
}

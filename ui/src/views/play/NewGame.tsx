// The new game: the strategy dialog, then the card's intro page over the whole view or the
// player form, until the player starts or cancels.
import { useMemo, useState } from "preact/hooks";
import { CardFrame } from "../../components/CardFrame";
import { choiceDialog } from "../../components/dialogs";
import { Modal } from "../../components/Modal";
import { t } from "../../i18n";
import { initialAnswers, missingRequired, type ResetStrategy } from "../../play/newGame";
import type { PlayerCustomField, RpCard } from "../../records/card";
import { useStore } from "../../stores/store";
import type { PlaySession } from "./session";

/** Names what a new game deletes; picking a strategy is the confirmation. */
export async function askNewGame(session: PlaySession): Promise<void> {
  const strategy = await choiceDialog<ResetStrategy>({
    title: t("play.newGameTitle"),
    message: t("play.newGameBody"),
    testId: "new-game-dialog",
    choices: [
      { value: "full", label: t("play.strategyFull"), variant: "danger", testId: "strategy-full" },
      { value: "keepLongTerm", label: t("play.strategyKeep"), testId: "strategy-keepLongTerm" },
    ],
  });
  if (strategy !== null) await session.newGame(strategy);
}

function IntroPage({ session, card }: { session: PlaySession; card: RpCard }) {
  const ui = card.customUi;
  const content = useMemo(() => ({ html: ui.detailedIntroHtml, css: ui.customCss, js: ui.customJs }), [ui]);
  return (
    <Modal title={t("play.intro")} onCancel={() => session.cancelPending()} testId="intro-overlay" class="intro-overlay">
      <CardFrame content={content} title={t("play.intro")} class="intro-frame" testId="intro-frame" onMessage={(d) => session.introMessage(d)} />
      <div class="modal-actions">
        <button type="button" class="button" data-testid="intro-cancel" onClick={() => session.cancelPending()}>
          {t("common.cancel")}
        </button>
      </div>
    </Modal>
  );
}

function FieldInput({ f, value, onInput, describedBy }: { f: PlayerCustomField; value: string; onInput: (v: string) => void; describedBy?: string }) {
  const common = {
    class: "input",
    value,
    placeholder: f.defaultValue || f.fieldName,
    required: f.required,
    "aria-invalid": describedBy ? true : undefined,
    "aria-describedby": describedBy,
    "data-testid": "player-field",
    "data-field-name": f.fieldName,
    onInput: (e: Event) => onInput((e.currentTarget as HTMLInputElement | HTMLTextAreaElement).value),
  };
  if (f.fieldType === "textarea") return <textarea rows={3} {...common} />;
  return <input type={f.fieldType === "number" ? "number" : "text"} {...common} />;
}

function PlayerForm({ session, card }: { session: PlaySession; card: RpCard }) {
  const fields = card.playerCustomFields;
  const [answers, setAnswers] = useState(() => initialAnswers(fields));
  const missing = new Set(missingRequired(fields, answers));
  return (
    <Modal title={t("play.formTitle")} onCancel={() => session.cancelPending()} testId="player-form" wide>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (missing.size === 0) void session.startPending(answers);
        }}
      >
        {fields.map((f, i) => {
          const errorId = missing.has(i) ? `player-field-error-${i}` : undefined;
          return (
            <label key={i} class="field">
              <span class="field-label">
                {f.fieldName}
                {f.required ? " *" : ""}
              </span>
              <FieldInput f={f} value={answers[f.fieldName] ?? ""} describedBy={errorId} onInput={(v) => setAnswers({ ...answers, [f.fieldName]: v })} />
              {errorId && (
                <span id={errorId} class="field-error" role="alert" data-testid="field-required">
                  {t("play.required")}
                </span>
              )}
            </label>
          );
        })}
        <div class="modal-actions">
          <button type="button" class="button" data-testid="player-form-cancel" onClick={() => session.cancelPending()}>
            {t("common.cancel")}
          </button>
          <button type="submit" class="button button-primary" disabled={missing.size > 0} data-testid="player-form-start">
            {t("play.formStart")}
          </button>
        </div>
      </form>
    </Modal>
  );
}

/** The intro page or the player form of the pending game, if any. */
export function PendingGame({ session, card }: { session: PlaySession; card: RpCard }) {
  const { pending } = useStore(session.state);
  if (!pending) return null;
  return pending.via === "intro" ? <IntroPage session={session} card={card} /> : <PlayerForm session={session} card={card} />;
}

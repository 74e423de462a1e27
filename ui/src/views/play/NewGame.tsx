// The new game: the strategy dialog, then the card's intro page over the whole view or the
// player form, until the player starts or cancels.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { CardFrame } from "../../components/CardFrame";
import { choiceDialog } from "../../components/dialogs";
import { Modal } from "../../components/Modal";
import { t } from "../../i18n";
import type { PlayController } from "../../play/controller";
import { initialAnswers, missingRequired, newGameDialog, type ResetStrategy } from "../../play/newGame";
import { answerTo } from "../../play/template";
import { pausedCard } from "../../recovery";
import { useStore } from "../../stores/store";
import { onShellEscape } from "../../shellKeys";
import type { PlayerCustomField, RpCard } from "../../records/records.gen";
import { useSlice } from "../../components/useSlice";
import { focusComposer } from "./Composer";
import { PausedNotice } from "./PausedNotice";

/**
 * Names what a new game deletes (the history only when there is one); picking a strategy is the
 * confirmation. The card's own strategy is marked, and focused first when it deletes nothing;
 * otherwise Cancel is, so that Enter never deletes.
 */
export async function askNewGame(ctl: PlayController): Promise<void> {
  const { card, history, memories } = ctl.state.get();
  if (!card) return;
  const { own, focus, mentionsHistory } = newGameDialog(card, history.length, memories);
  const label = (strategy: ResetStrategy, text: string) => (strategy === own ? t("play.strategyOwn", { strategy: text }) : text);
  const strategy = await choiceDialog<ResetStrategy>({
    title: t("play.newGameTitle"),
    message: (mentionsHistory ? t("play.newGameHistory") + "\n" : "") + t("play.newGameBody"),
    testId: "new-game-dialog",
    focus,
    choices: [
      { value: "full", label: label("full", t("play.strategyFull")), variant: "danger", testId: "strategy-full" },
      { value: "keepLongTerm", label: label("keepLongTerm", t("play.strategyKeep")), testId: "strategy-keepLongTerm" },
    ],
  });
  if (strategy !== null) await ctl.newGame(strategy);
}

function IntroPage({ ctl, card, paused, onStarted }: { ctl: PlayController; card: RpCard; paused: boolean; onStarted: () => void }) {
  const ui = card.customUi;
  const content = useMemo(() => ({ html: ui.detailedIntroHtml, css: ui.customCss, js: ui.customJs }), [ui]);
  // Escape closes the overlay even while the card's page holds the focus and swallows keys.
  useEffect(() => onShellEscape(() => ctl.cancelPending()), [ctl]);
  return (
    <Modal title={t("play.intro")} onCancel={() => ctl.cancelPending()} testId="intro-overlay" class="intro-overlay">
      {paused ? (
        <PausedNotice text={t("play.introPaused")} testId="intro-paused" />
      ) : (
        <CardFrame content={content} title={t("play.intro")} class="intro-frame" testId="intro-frame" onMessage={(d) => ctl.introMessage(d) && onStarted()} />
      )}
      <div class="modal-actions">
        {/* While paused, Enter must not apply what may hold the page again. */}
        <button type="button" class="button" data-testid="intro-cancel" autoFocus={paused} onClick={() => ctl.cancelPending()}>
          {t("common.cancel")}
        </button>
      </div>
    </Modal>
  );
}

function FieldInput({
  f,
  value,
  onInput,
  onBlur,
  describedBy,
}: {
  f: PlayerCustomField;
  value: string;
  onInput: (v: string) => void;
  onBlur: () => void;
  describedBy?: string;
}) {
  const common = {
    class: "input",
    value,
    placeholder: f.defaultValue || f.fieldName,
    // Named by the field's name alone: the label's " *" and the placeholder would be read with it;
    // `required` says what the star shows.
    "aria-label": f.fieldName,
    required: f.required,
    "aria-invalid": describedBy ? true : undefined,
    "aria-describedby": describedBy,
    "data-testid": "player-field" as const,
    "data-field-name": f.fieldName,
    onInput: (e: Event) => onInput((e.currentTarget as HTMLInputElement | HTMLTextAreaElement).value),
    onBlur,
  };
  if (f.fieldType === "textarea") return <textarea rows={3} {...common} />;
  return <input type={f.fieldType === "number" ? "number" : "text"} {...common} />;
}

/**
 * The player's answers. A required field left blank says so once the player has left it, or
 * pressed Start (which then stays in the form, at the first such field): never before.
 */
function PlayerForm({ ctl, card, onStarted }: { ctl: PlayController; card: RpCard; onStarted: () => void }) {
  const fields = card.playerCustomFields;
  const [answers, setAnswers] = useState(() => initialAnswers(fields));
  const [left, setLeft] = useState<ReadonlySet<number>>(new Set());
  const [tried, setTried] = useState(false);
  const form = useRef<HTMLFormElement>(null);
  const missing = new Set(missingRequired(fields, answers));
  return (
    <Modal title={t("play.formTitle")} onCancel={() => ctl.cancelPending()} testId="player-form" wide>
      <form
        ref={form}
        // The page's own rule decides (a blank answer is missing), not the browser's bubble.
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          if (missing.size === 0) {
            onStarted();
            return void ctl.startPending(answers);
          }
          setTried(true);
          form.current?.querySelectorAll<HTMLElement>("[data-testid=player-field]")[Math.min(...missing)]?.focus();
        }}
      >
        {fields.map((f, i) => {
          const errorId = missing.has(i) && (tried || left.has(i)) ? `player-field-error-${i}` : undefined;
          return (
            <label key={i} class="field">
              <span class="field-label">
                {f.fieldName}
                {f.required ? " *" : ""}
              </span>
              <FieldInput
                f={f}
                value={answerTo(answers, f.fieldName)}
                describedBy={errorId}
                onInput={(v) => setAnswers(new Map(answers).set(f.fieldName, v))}
                onBlur={() => setLeft((s) => (s.has(i) ? s : new Set(s).add(i)))}
              />
              {errorId && (
                <span id={errorId} class="field-error" role="alert" data-testid="field-required">
                  {t("play.required")}
                </span>
              )}
            </label>
          );
        })}
        <div class="modal-actions">
          <button type="button" class="button" data-testid="player-form-cancel" onClick={() => ctl.cancelPending()}>
            {t("common.cancel")}
          </button>
          <button type="submit" class="button button-primary" data-testid="player-form-start">
            {t("play.formStart")}
          </button>
        </div>
      </form>
    </Modal>
  );
}

/**
 * The intro page (a placeholder while the card is paused, recovery.ts) or the player form of the
 * pending game, if any. A game they start hands the focus to the message box once the dialog has
 * closed (closing it puts the focus back on "新游戏", which the starting game disables).
 */
export function PendingGame({ ctl, card }: { ctl: PlayController; card: RpCard }) {
  const pending = useSlice(ctl.state, (s) => s.pending);
  const paused = useStore(pausedCard) === card.cardId;
  const started = useRef(false);
  useEffect(() => {
    if (pending || !started.current) return;
    started.current = false;
    focusComposer(ctl);
  }, [pending, ctl]);
  if (!pending) return null;
  const onStarted = () => void (started.current = true);
  return pending.via === "intro" ? (
    <IntroPage ctl={ctl} card={card} paused={paused} onStarted={onStarted} />
  ) : (
    <PlayerForm ctl={ctl} card={card} onStarted={onStarted} />
  );
}

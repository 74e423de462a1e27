// Dialogs asked for from anywhere: each call opens one in-page dialog and resolves with the
// user's answer. <DialogHost/> (once, at the root) renders them, newest on top.
import type { ComponentChildren } from "preact";
import { useId, useState } from "preact/hooks";
import { readFailure } from "../failures/hints";
import { t } from "../i18n";
import { errorText } from "../errors";
import { logShown } from "../log";
import { Store, useStore } from "../stores/store";
import type { TestId } from "../testIds";
import { FailureHint } from "./FailureHint";
import { Modal } from "./Modal";

export interface Choice<V> {
  value: V;
  label: string;
  variant?: "primary" | "danger";
  testId?: TestId;
}

interface ChoiceRequest {
  kind: "choice";
  title: ComponentChildren;
  message: ComponentChildren;
  /** A line under the message, such as a failure's hint. */
  note?: ComponentChildren;
  choices: Choice<unknown>[];
  cancelLabel: string | null;
  /** The choice focused first (its index), or -1 for Cancel. */
  focus: number;
  alert: boolean;
  testId: TestId;
  resolve: (value: unknown) => void;
}

interface TextRequest {
  kind: "text";
  title: ComponentChildren;
  message: ComponentChildren;
  label: string;
  initial: string;
  confirmLabel: string;
  allowBlank: boolean;
  blankNote: string | null;
  testId: TestId;
  resolve: (value: string | null) => void;
}

type Request = ChoiceRequest | TextRequest;

const open = new Store<Request[]>([]);

function push(request: Request): void {
  open.set([...open.get(), request]);
}

function settle(request: Request, answer: () => void): void {
  open.set(open.get().filter((r) => r !== request));
  answer();
}

/** Answers `request` as Escape does: Cancel's answer, or Close's where there is no Cancel. */
function dismiss(request: Request): void {
  if (request.kind === "text") settle(request, () => request.resolve(null));
  else settle(request, () => request.resolve(request.cancelLabel === null ? true : null));
}

/** Closes every open dialog as Escape would, newest first: the view they belong to is leaving. */
export function dismissDialogs(): void {
  for (const request of [...open.get()].reverse()) dismiss(request);
}

/**
 * The control a choice dialog focuses first, as an index of `choices` or -1 for Cancel: the choice
 * `focus` names (null: Cancel); else Cancel when a choice destroys something, so that Enter never
 * does; else the last choice.
 */
export function initialFocus<V>(choices: readonly Choice<V>[], focus: V | null | undefined, hasCancel: boolean): number {
  if (focus === undefined) return hasCancel && choices.some((c) => c.variant === "danger") ? -1 : choices.length - 1;
  if (focus === null) return hasCancel ? -1 : choices.length - 1;
  return choices.findIndex((c) => Object.is(c.value, focus));
}

/**
 * Resolves with the chosen value, or null when cancelled (Cancel, Escape). `focus` names the
 * choice focused first, or null for Cancel (initialFocus).
 */
export function choiceDialog<V>(o: {
  title: ComponentChildren;
  message: ComponentChildren;
  choices: Choice<V>[];
  cancelLabel?: string | null;
  focus?: V | null;
  testId?: TestId;
}): Promise<V | null> {
  const cancelLabel = o.cancelLabel === undefined ? t("common.cancel") : o.cancelLabel;
  const focus = initialFocus(o.choices, o.focus, cancelLabel !== null);
  return new Promise((resolve) =>
    push({
      kind: "choice",
      title: o.title,
      message: o.message,
      choices: o.choices,
      cancelLabel,
      focus,
      alert: false,
      testId: o.testId ?? "choice-dialog",
      resolve: resolve as (v: unknown) => void,
    }),
  );
}

/** Resolves true when confirmed. */
export async function confirmDialog(o: {
  title: ComponentChildren;
  message: ComponentChildren;
  confirmLabel: string;
  danger?: boolean;
  testId?: TestId;
}): Promise<boolean> {
  const answer = await choiceDialog({
    title: o.title,
    message: o.message,
    testId: o.testId ?? "confirm-dialog",
    choices: [{ value: true, label: o.confirmLabel, variant: o.danger ? "danger" : "primary", testId: "dialog-confirm" }],
  });
  return answer === true;
}

/**
 * Shows a failure (anything thrown or rejected) as its text, announced as an alert, with the hint
 * of a failure the page recognises under it (a JSON error body is shown as its message). The log
 * gets the failure as it came, with the command that failed. `text` replaces the shown text (the
 * failure put in the page's words); an `action` (a way to mend the cause) is offered beside Close.
 * Resolves true when the action was chosen.
 */
export function errorDialog(failure: unknown, o: { title?: string; text?: string; action?: { label: string; testId: TestId } } = {}): Promise<boolean> {
  logShown(failure);
  const { title = t("common.errorTitle"), action } = o;
  const reading = readFailure(o.text ?? errorText(failure));
  const offered: Choice<unknown>[] = action ? [{ value: "action", label: action.label, testId: action.testId }] : [];
  return new Promise((resolve) =>
    push({
      kind: "choice",
      title,
      message: reading.shown,
      note: reading.hint && <FailureHint hint={reading.hint} testId="dialog-hint" />,
      choices: [...offered, { value: true, label: t("common.close"), variant: "primary", testId: "dialog-close" }],
      cancelLabel: null,
      focus: offered.length,
      alert: true,
      testId: "error-dialog",
      resolve: (value) => resolve(value === "action"),
    }),
  );
}

/**
 * Resolves with the entered text (not trimmed), or null when cancelled. Blank text cannot be
 * confirmed unless `allowBlank`. A `message` shows above the field.
 */
export function textDialog(o: {
  title: ComponentChildren;
  message?: ComponentChildren;
  label: string;
  initial?: string;
  confirmLabel: string;
  allowBlank?: boolean;
  /** Said under the field while a blank value keeps the confirm button disabled: why it is. */
  blankNote?: string;
  testId?: TestId;
}): Promise<string | null> {
  return new Promise((resolve) =>
    push({
      kind: "text",
      title: o.title,
      message: o.message ?? null,
      label: o.label,
      initial: o.initial ?? "",
      confirmLabel: o.confirmLabel,
      allowBlank: o.allowBlank ?? false,
      blankNote: o.blankNote ?? null,
      testId: o.testId ?? "text-dialog",
      resolve,
    }),
  );
}

function ChoiceView({ r }: { r: ChoiceRequest }) {
  const cancel = () => settle(r, () => r.resolve(null));
  // The description names the paragraphs, not the live region around them, which the engine
  // leaves out of a description.
  const messageId = useId();
  const noteId = useId();
  return (
    <Modal title={r.title} onCancel={() => dismiss(r)} testId={r.testId} alert={r.alert} describedBy={r.note ? `${messageId} ${noteId}` : messageId}>
      <div role={r.alert ? "alert" : undefined}>
        <p id={messageId} class="modal-message" data-testid="dialog-message">
          {r.message}
        </p>
        {r.note && (
          <p id={noteId} class="modal-message">
            {r.note}
          </p>
        )}
      </div>
      <div class="modal-actions">
        {r.cancelLabel !== null && (
          <button type="button" class="button" autoFocus={r.focus === -1} onClick={cancel} data-testid="dialog-cancel">
            {r.cancelLabel}
          </button>
        )}
        {r.choices.map((c, i) => (
          <button
            key={i}
            type="button"
            class={`button ${c.variant ? `button-${c.variant}` : ""}`}
            autoFocus={i === r.focus}
            data-testid={c.testId}
            onClick={() => settle(r, () => r.resolve(c.value))}
          >
            {c.label}
          </button>
        ))}
      </div>
    </Modal>
  );
}

function TextView({ r }: { r: TextRequest }) {
  const [value, setValue] = useState(r.initial);
  const noteId = useId();
  const cancel = () => settle(r, () => r.resolve(null));
  const refused = !r.allowBlank && value.trim() === "";
  const note = refused && r.blankNote !== null ? noteId : undefined;
  const messageId = useId();
  const hasMessage = r.message !== null && r.message !== undefined;
  return (
    <Modal title={r.title} onCancel={cancel} testId={r.testId} describedBy={hasMessage ? messageId : undefined}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (!refused) settle(r, () => r.resolve(value));
        }}
      >
        {hasMessage && (
          <p id={messageId} class="muted small modal-message">
            {r.message}
          </p>
        )}
        <label class="field">
          <span class="field-label">{r.label}</span>
          <input class="input" value={value} autoFocus aria-describedby={note} data-testid="dialog-input" onInput={(e) => setValue(e.currentTarget.value)} />
        </label>
        {note && (
          <p id={note} class="muted small field-note" data-testid="dialog-blank-note">
            {r.blankNote}
          </p>
        )}
        <div class="modal-actions">
          <button type="button" class="button" onClick={cancel} data-testid="dialog-cancel">
            {t("common.cancel")}
          </button>
          <button type="submit" class="button button-primary" disabled={refused} aria-describedby={note} data-testid="dialog-confirm">
            {r.confirmLabel}
          </button>
        </div>
      </form>
    </Modal>
  );
}

export function DialogHost() {
  const requests = useStore(open);
  return <>{requests.map((r, i) => (r.kind === "text" ? <TextView key={i} r={r} /> : <ChoiceView key={i} r={r} />))}</>;
}

// Dialogs asked for from anywhere: each call opens one in-page dialog and resolves with the
// user's answer. <DialogHost/> (once, at the root) renders them, newest on top.
import { useState } from "preact/hooks";
import { t } from "../i18n";
import { Store, useStore } from "../stores/store";
import { Modal } from "./Modal";

export interface Choice<V> {
  value: V;
  label: string;
  variant?: "primary" | "danger";
  testId?: string;
}

interface ChoiceRequest {
  kind: "choice";
  title: string;
  message: string;
  choices: Choice<unknown>[];
  cancelLabel: string | null;
  alert: boolean;
  testId: string;
  resolve: (value: unknown) => void;
}

interface TextRequest {
  kind: "text";
  title: string;
  message: string | null;
  label: string;
  initial: string;
  confirmLabel: string;
  allowBlank: boolean;
  testId: string;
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

/** Resolves with the chosen value, or null when cancelled (Cancel, Escape). */
export function choiceDialog<V>(o: {
  title: string;
  message: string;
  choices: Choice<V>[];
  cancelLabel?: string | null;
  testId?: string;
}): Promise<V | null> {
  return new Promise((resolve) =>
    push({
      kind: "choice",
      title: o.title,
      message: o.message,
      choices: o.choices,
      cancelLabel: o.cancelLabel === undefined ? t("common.cancel") : o.cancelLabel,
      alert: false,
      testId: o.testId ?? "choice-dialog",
      resolve: resolve as (v: unknown) => void,
    }),
  );
}

/** Resolves true when confirmed. */
export async function confirmDialog(o: {
  title: string;
  message: string;
  confirmLabel: string;
  danger?: boolean;
  testId?: string;
}): Promise<boolean> {
  const answer = await choiceDialog({
    title: o.title,
    message: o.message,
    testId: o.testId ?? "confirm-dialog",
    choices: [{ value: true, label: o.confirmLabel, variant: o.danger ? "danger" : "primary", testId: "dialog-confirm" }],
  });
  return answer === true;
}

/** Shows a back-end error (or any message) as it is, announced as an alert. */
export function errorDialog(message: string, title = t("common.errorTitle")): Promise<void> {
  return new Promise((resolve) =>
    push({
      kind: "choice",
      title,
      message,
      choices: [{ value: true, label: t("common.close"), variant: "primary", testId: "dialog-close" }],
      cancelLabel: null,
      alert: true,
      testId: "error-dialog",
      resolve: () => resolve(),
    }),
  );
}

/**
 * Resolves with the entered text (not trimmed), or null when cancelled. Blank text cannot be
 * confirmed unless `allowBlank`. A `message` shows above the field.
 */
export function textDialog(o: {
  title: string;
  message?: string;
  label: string;
  initial?: string;
  confirmLabel: string;
  allowBlank?: boolean;
  testId?: string;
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
      testId: o.testId ?? "text-dialog",
      resolve,
    }),
  );
}

function ChoiceView({ r }: { r: ChoiceRequest }) {
  const cancel = () => settle(r, () => r.resolve(null));
  return (
    <Modal title={r.title} onCancel={r.cancelLabel === null ? () => settle(r, () => r.resolve(true)) : cancel} testId={r.testId} alert={r.alert}>
      <p class="modal-message" role={r.alert ? "alert" : undefined} data-testid="dialog-message">
        {r.message}
      </p>
      <div class="modal-actions">
        {r.cancelLabel !== null && (
          <button type="button" class="button" onClick={cancel} data-testid="dialog-cancel">
            {r.cancelLabel}
          </button>
        )}
        {r.choices.map((c, i) => (
          <button
            key={i}
            type="button"
            class={`button ${c.variant ? `button-${c.variant}` : ""}`}
            autoFocus={i === r.choices.length - 1}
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
  const cancel = () => settle(r, () => r.resolve(null));
  const refused = !r.allowBlank && value.trim() === "";
  return (
    <Modal title={r.title} onCancel={cancel} testId={r.testId}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          if (!refused) settle(r, () => r.resolve(value));
        }}
      >
        {r.message !== null && <p class="muted small modal-message">{r.message}</p>}
        <label class="field">
          <span class="field-label">{r.label}</span>
          <input
            class="input"
            value={value}
            autoFocus
            data-testid="dialog-input"
            onInput={(e) => setValue(e.currentTarget.value)}
          />
        </label>
        <div class="modal-actions">
          <button type="button" class="button" onClick={cancel} data-testid="dialog-cancel">
            {t("common.cancel")}
          </button>
          <button type="submit" class="button button-primary" disabled={refused} data-testid="dialog-confirm">
            {r.confirmLabel}
          </button>
        </div>
      </form>
    </Modal>
  );
}

export function DialogHost() {
  const requests = useStore(open);
  return (
    <>
      {requests.map((r, i) =>
        r.kind === "text" ? <TextView key={i} r={r} /> : <ChoiceView key={i} r={r} />,
      )}
    </>
  );
}

// Labelled form controls of the creator. Each is its own label, so every control has an
// accessible name; `testId` goes on the control itself.
import type { ComponentChildren } from "preact";
import type { TestId } from "../../testIds";

interface Common {
  label: string;
  testId: TestId;
  hint?: ComponentChildren;
  class?: string;
}

/** The label around a control: its name above it, its hint below. */
export function Field({ label, hint, class: className, children }: Omit<Common, "testId"> & { children: ComponentChildren }) {
  return (
    <label class={`field ${className ?? ""}`}>
      <span class="field-label">{label}</span>
      {children}
      {hint && <span class="muted small">{hint}</span>}
    </label>
  );
}

type Text = Common & {
  value: string;
  onValue: (v: string) => void;
  placeholder?: string;
  /** Card template text: the variable inserter writes into it. */
  template?: boolean;
};

/** A text control's own attributes: each keystroke goes to `onValue`. */
const textAttributes = ({ value, onValue, placeholder, testId, template }: Text) => ({
  value,
  placeholder,
  "data-testid": testId,
  "data-template": template ? "" : undefined,
  onInput: (e: { currentTarget: { value: string } }) => onValue(e.currentTarget.value),
});

export function TextField(props: Text) {
  return (
    <Field {...props}>
      <input class="input" {...textAttributes(props)} />
    </Field>
  );
}

export function TextArea({
  rows = 4,
  code,
  ...props
}: Text & {
  rows?: number;
  /** Source code: monospace, no spell check. */
  code?: boolean;
}) {
  return (
    <Field {...props}>
      <textarea class={code ? "input code" : "input"} rows={rows} style={{ "--rows": rows }} spellcheck={code ? false : undefined} {...textAttributes(props)} />
    </Field>
  );
}

/** A list tab's toolbar: the primary button that adds an item, then the tab's other tools. */
export function AddBar({ label, onAdd, testId, children }: { label: string; onAdd: () => void; testId: TestId; children?: ComponentChildren }) {
  return (
    <div class="toolbar">
      <button type="button" class="button button-primary" onClick={onAdd} data-testid={testId}>
        {label}
      </button>
      {children}
    </div>
  );
}

export function Switch({
  label,
  checked,
  onChange,
  testId,
  disabled,
}: {
  label: string;
  checked: boolean;
  onChange: (v: boolean) => void;
  testId: TestId;
  disabled?: boolean;
}) {
  return (
    <label class={disabled ? "switch switch-disabled" : "switch"}>
      <input type="checkbox" role="switch" checked={checked} disabled={disabled} data-testid={testId} onChange={(e) => onChange(e.currentTarget.checked)} />
      <span>{label}</span>
    </label>
  );
}

export function SelectField({
  value,
  options,
  onValue,
  testId,
  ...field
}: Common & { value: string; options: { value: string; label: string; disabled?: boolean }[]; onValue: (v: string) => void }) {
  return (
    <Field {...field}>
      <select class="input" value={value} data-testid={testId} onChange={(e) => onValue(e.currentTarget.value)}>
        {options.map((o) => (
          <option key={o.value} value={o.value} disabled={o.disabled}>
            {o.label}
          </option>
        ))}
      </select>
    </Field>
  );
}

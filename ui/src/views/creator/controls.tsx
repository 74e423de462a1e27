// Labelled form controls of the creator. Each is its own label, so every control has an
// accessible name; `testId` goes on the control itself.
import type { ComponentChildren } from "preact";

interface Common {
  label: string;
  testId: string;
  hint?: ComponentChildren;
  class?: string;
}

export function TextField({
  label,
  value,
  onValue,
  testId,
  hint,
  class: className,
  placeholder,
  template,
}: Common & { value: string; onValue: (v: string) => void; placeholder?: string; template?: boolean }) {
  return (
    <label class={`field ${className ?? ""}`}>
      <span class="field-label">{label}</span>
      <input
        class="input"
        value={value}
        placeholder={placeholder}
        data-testid={testId}
        data-template={template ? "" : undefined}
        onInput={(e) => onValue(e.currentTarget.value)}
      />
      {hint && <span class="muted small">{hint}</span>}
    </label>
  );
}

export function TextArea({
  label,
  value,
  onValue,
  testId,
  hint,
  class: className,
  placeholder,
  rows = 4,
  template,
  code,
}: Common & {
  value: string;
  onValue: (v: string) => void;
  placeholder?: string;
  rows?: number;
  /** Card template text: the variable inserter writes into it. */
  template?: boolean;
  /** Source code: monospace, no spell check. */
  code?: boolean;
}) {
  return (
    <label class={`field ${className ?? ""}`}>
      <span class="field-label">{label}</span>
      <textarea
        class={code ? "input code" : "input"}
        rows={rows}
        value={value}
        placeholder={placeholder}
        spellcheck={code ? false : undefined}
        data-testid={testId}
        data-template={template ? "" : undefined}
        onInput={(e) => onValue(e.currentTarget.value)}
      />
      {hint && <span class="muted small">{hint}</span>}
    </label>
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
  testId: string;
  disabled?: boolean;
}) {
  return (
    <label class={disabled ? "switch switch-disabled" : "switch"}>
      <input
        type="checkbox"
        role="switch"
        checked={checked}
        disabled={disabled}
        data-testid={testId}
        onChange={(e) => onChange(e.currentTarget.checked)}
      />
      <span>{label}</span>
    </label>
  );
}

export function SelectField({
  label,
  value,
  options,
  onValue,
  testId,
  class: className,
}: Common & { value: string; options: { value: string; label: string; disabled?: boolean }[]; onValue: (v: string) => void }) {
  return (
    <label class={`field ${className ?? ""}`}>
      <span class="field-label">{label}</span>
      <select class="input" value={value} data-testid={testId} onChange={(e) => onValue(e.currentTarget.value)}>
        {options.map((o) => (
          <option key={o.value} value={o.value} disabled={o.disabled}>
            {o.label}
          </option>
        ))}
      </select>
    </label>
  );
}

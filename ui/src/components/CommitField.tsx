// A text field that commits on "change" (blur, or Enter in a one-line field), not on each
// keystroke. While the user types, the field shows the typed text even when the page re-renders;
// after a commit it shows `value` again, which the owner may have normalised. An unchanged text
// commits nothing.
import type { InputHTMLAttributes, TextareaHTMLAttributes } from "preact";
import { useState } from "preact/hooks";

type Own = { value: string; onCommit: (text: string) => void };
type InputProps = Own & Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onInput" | "onChange" | "ref">;
type AreaProps = Own & Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, "value" | "onInput" | "onChange" | "ref">;
type Target = { currentTarget: { value: string } };

function useDraft(value: string, onCommit: (text: string) => void) {
  const [draft, setDraft] = useState<string | null>(null);
  return {
    value: draft ?? value,
    onInput: (e: Target) => setDraft(e.currentTarget.value),
    onChange: (e: Target) => {
      setDraft(null);
      if (e.currentTarget.value !== value) onCommit(e.currentTarget.value);
    },
  };
}

export function CommitInput({ value, onCommit, ...rest }: InputProps) {
  return <input {...rest} {...useDraft(value, onCommit)} />;
}

export function CommitTextarea({ value, onCommit, ...rest }: AreaProps) {
  return <textarea {...rest} {...useDraft(value, onCommit)} />;
}

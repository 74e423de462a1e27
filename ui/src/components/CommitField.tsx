// A text field that commits on "change" (blur, or Enter in a one-line field), not on each
// keystroke. While the user types, the field shows the typed text even when the page re-renders;
// after a commit it shows `value` again, which the owner may have normalised. The change event is
// listened for natively: preact/compat, once loaded anywhere in the page, turns `onChange` on text
// fields into an input listener.
import type { InputHTMLAttributes, TextareaHTMLAttributes } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";

type Own = { value: string; onCommit: (text: string) => void };
type InputProps = Own & Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onInput" | "onChange" | "ref">;
type AreaProps = Own & Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, "value" | "onInput" | "onChange" | "ref">;

function useDraft<E extends HTMLInputElement | HTMLTextAreaElement>(value: string, onCommit: (text: string) => void) {
  const ref = useRef<E>(null);
  const [draft, setDraft] = useState<string | null>(null);
  const latest = useRef({ value, onCommit });
  latest.current = { value, onCommit };
  useEffect(() => {
    const el = ref.current!;
    const commit = () => {
      setDraft(null);
      if (el.value !== latest.current.value) latest.current.onCommit(el.value);
    };
    el.addEventListener("change", commit);
    return () => el.removeEventListener("change", commit);
  }, []);
  return { ref, value: draft ?? value, onInput: (e: { currentTarget: { value: string } }) => setDraft(e.currentTarget.value) };
}

export function CommitInput({ value, onCommit, ...rest }: InputProps) {
  return <input {...rest} {...useDraft<HTMLInputElement>(value, onCommit)} />;
}

export function CommitTextarea({ value, onCommit, ...rest }: AreaProps) {
  return <textarea {...rest} {...useDraft<HTMLTextAreaElement>(value, onCommit)} />;
}

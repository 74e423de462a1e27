// A u32 count. While focused the field keeps what was typed; every input commits the mended
// parse (blank 0, no number the key's new-card value, cut and clamped to u32); on leaving, the
// field shows the stored count.
import type { ComponentChildren } from "preact";
import { useState } from "preact/hooks";
import { parseCount } from "../../creator/numbers";
import type { TestId } from "../../testIds";
import { Field } from "./controls";

export function CountField({
  label,
  value,
  fallback,
  onValue,
  testId,
  hint,
}: {
  label: string;
  value: number;
  /** The key's new-card value, for text that is no number. */
  fallback: number;
  onValue: (n: number) => void;
  testId: TestId;
  hint?: ComponentChildren;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <Field label={label} hint={hint} class="field-count">
      <input
        class="input"
        inputMode="numeric"
        value={typed ?? String(value)}
        data-testid={testId}
        onInput={(e) => {
          const text = e.currentTarget.value;
          setTyped(text);
          onValue(parseCount(text, fallback));
        }}
        onBlur={() => setTyped(null)}
      />
    </Field>
  );
}

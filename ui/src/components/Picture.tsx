// A picture of a card (cover, a character's pictures, an asset's thumbnail): the engine decodes it
// only when checkPicture allows; otherwise a box of the same class holds a short note, and the
// value itself is left as it is.
import { useMemo } from "preact/hooks";
import { t } from "../i18n";
import { checkPicture, withheldNote } from "../pictures/check";
import type { TestId } from "../testIds";

interface PictureProps {
  value: string;
  alt: string;
  class?: string;
  testId?: TestId;
  /** A box too small for the note: one word shows, the note is its tooltip and accessible name. */
  compact?: boolean;
}

export function Picture({ value, alt, class: look, testId, compact }: PictureProps) {
  const check = useMemo(() => checkPicture(value), [value]);
  if (check.kind === "shown") return <img class={look} src={check.src} alt={alt} decoding="async" data-testid={testId} />;
  const note = withheldNote(check);
  return (
    <span class={`${look ?? ""} picture-withheld`} role="img" aria-label={alt ? `${alt}: ${note}` : note} title={note} data-testid="picture-withheld">
      <span class="picture-note" aria-hidden="true">
        {compact ? t("common.picture.short") : note}
      </span>
    </span>
  );
}

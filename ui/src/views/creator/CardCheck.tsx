// The card check, run on demand: every row with its level.
import { useState } from "preact/hooks";
import { cardCheck, type CheckRow } from "../../creator/check";
import { t } from "../../i18n";
import type { RpCard } from "../../records/records.gen";

export function CardCheck({ card }: { card: RpCard }) {
  const [rows, setRows] = useState<CheckRow[] | null>(null);
  return (
    <section class="subsection" aria-labelledby="check-heading">
      <div class="row-head">
        <h2 id="check-heading">{t("creatorReview.check.title")}</h2>
        <button type="button" class="button" onClick={() => setRows(cardCheck(card))} data-testid="check-run">
          {t("creatorReview.check.run")}
        </button>
      </div>
      {rows !== null &&
        (rows.length === 0 ? (
          <p class="notice" role="status" data-testid="check-clean">
            {t("creatorReview.check.clean")}
          </p>
        ) : (
          <ul class="column-list check-rows" data-testid="check-rows" role="status">
            {rows.map((r, i) => (
              <li key={i} class={`check-row check-${r.level}`} data-testid="check-row" data-level={r.level}>
                <span class="check-level">{t(`creatorReview.level.${r.level}`)}</span>
                <span>{r.text}</span>
              </li>
            ))}
          </ul>
        ))}
    </section>
  );
}

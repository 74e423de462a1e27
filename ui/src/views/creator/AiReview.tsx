// The AI review: the page composes the prompt, `diagnose_card` asks the default chat model, and
// the answer is shown as text with its line breaks. It cannot be stopped: the page waits.
import { useState } from "preact/hooks";
import { invoke } from "../../bridge/client";
import { FailureHint } from "../../components/FailureHint";
import { useAction } from "../../components/load";
import { reviewMessages } from "../../creator/review";
import { readFailure } from "../../failures/hints";
import { t } from "../../i18n";
import type { RpCard } from "../../records/records.gen";

export function AiReview({ card }: { card: RpCard }) {
  const [answer, setAnswer] = useState<string | null>(null);
  const review = useAction({ inline: true });
  const run = () =>
    review.run(async () => {
      setAnswer(null);
      setAnswer(await invoke("diagnose_card", { messagesJson: JSON.stringify(reviewMessages(card)) }));
    });
  return (
    <section class="subsection" aria-labelledby="review-heading" aria-busy={review.busy}>
      <div class="row-head">
        <h2 id="review-heading">{t("creatorReview.review.title")}</h2>
        <button type="button" class="button" disabled={review.busy} onClick={() => void run()} data-testid="review-run">
          {t("creatorReview.review.run")}
        </button>
      </div>
      <p class="muted small">{t("creatorReview.review.hint")}</p>
      {review.busy && (
        <p class="muted" role="status" data-testid="review-waiting">
          {t("creatorReview.review.running")}
        </p>
      )}
      {answer !== null && (
        <>
          <h3>{t("creatorReview.review.answer")}</h3>
          <div class="review-answer" data-testid="review-answer">
            {answer}
          </div>
        </>
      )}
      {review.error !== null && (
        <p class="error-box" role="alert">
          <span data-testid="review-error">{review.error}</span>
          <FailureHint hint={readFailure(review.error).hint} testId="review-error-hint" />
        </p>
      )}
    </section>
  );
}

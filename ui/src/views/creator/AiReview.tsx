// The AI review: the page composes the prompt, `diagnose_card` asks the default chat model, and
// the answer is shown as text with its line breaks. It cannot be stopped: the page waits.
import { useState } from "preact/hooks";
import { invoke } from "../../bridge/client";
import { reviewMessages } from "../../creator/review";
import { t } from "../../i18n";
import type { RpCard } from "../../records/card";

type Review = { state: "idle" } | { state: "waiting" } | { state: "answer"; text: string } | { state: "error"; message: string };

export function AiReview({ card }: { card: RpCard }) {
  const [review, setReview] = useState<Review>({ state: "idle" });
  const run = async () => {
    setReview({ state: "waiting" });
    try {
      const text = await invoke("diagnose_card", { messagesJson: JSON.stringify(reviewMessages(card)) });
      setReview({ state: "answer", text });
    } catch (e) {
      setReview({ state: "error", message: String(e) });
    }
  };
  return (
    <section class="subsection" aria-labelledby="review-heading" aria-busy={review.state === "waiting"}>
      <div class="row-head">
        <h2 id="review-heading">{t("creatorReview.review.title")}</h2>
        <button type="button" class="button" disabled={review.state === "waiting"} onClick={() => void run()} data-testid="review-run">
          {t("creatorReview.review.run")}
        </button>
      </div>
      <p class="muted small">{t("creatorReview.review.hint")}</p>
      {review.state === "waiting" && (
        <p class="muted" role="status" data-testid="review-waiting">
          {t("creatorReview.review.running")}
        </p>
      )}
      {review.state === "answer" && (
        <>
          <h3>{t("creatorReview.review.answer")}</h3>
          <div class="review-answer" data-testid="review-answer">
            {review.text}
          </div>
        </>
      )}
      {review.state === "error" && (
        <p class="error-box" role="alert" data-testid="review-error">
          {review.message}
        </p>
      )}
    </section>
  );
}

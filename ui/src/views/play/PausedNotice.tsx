// The notice that stands where a paused card's stylesheet or intro page would act (the page was
// loaded again after this card's play view held it), with the one button that applies them.
import { t } from "../../i18n";
import { applyPausedCard } from "../../recovery";
import type { TestId } from "../../testIds";

export function PausedNotice({ text, testId, class: extra }: { text: string; testId: TestId; class?: string }) {
  return (
    <div class={extra ? `notice ${extra}` : "notice"} role="status" data-testid={testId}>
      <span>{text}</span>
      <button type="button" class="button" data-testid="card-style-apply" onClick={applyPausedCard}>
        {t("play.styleApply")}
      </button>
    </div>
  );
}

// The plain line shown under a failure the page recognises (failures/hints.ts), in the interface's
// language (also when it changes while the line is up); nothing for a failure it does not.
import type { Hint } from "../failures/hints";
import { language, t } from "../i18n";
import { useStore } from "../stores/store";
import type { TestId } from "../testIds";

export function FailureHint({ hint, testId }: { hint: Hint | null; testId: TestId }) {
  useStore(language);
  if (!hint) return null;
  return (
    <span class="failure-hint" data-testid={testId}>
      {t(`failures.${hint.key}`, hint.params)}
    </span>
  );
}

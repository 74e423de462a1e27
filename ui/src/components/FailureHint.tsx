// The plain line shown under a failure the page recognises (failures/hints.ts), in the interface's
// language; nothing for a failure it does not.
import type { Hint } from "../failures/hints";
import { t } from "../i18n";
import type { TestId } from "../testIds";

export function FailureHint({ hint, testId }: { hint: Hint | null; testId: TestId }) {
  if (!hint) return null;
  return (
    <span class="failure-hint" data-testid={testId}>
      {t(`failures.${hint.key}`, hint.params)}
    </span>
  );
}

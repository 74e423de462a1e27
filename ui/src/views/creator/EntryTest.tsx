// The world-book entry's test button: the entry's rule on the typed test text alone, with play's
// functions and its budgeted pattern worker. It never calls the back end's trigger test.
import { useState } from "preact/hooks";
import { useAction } from "../../components/load";
import { testFires, testJobs } from "../../creator/worldBook";
import { t } from "../../i18n";
import type { WorldBookEntry } from "../../records/records.gen";
import type { RegexTester } from "../../workers/regexTester";
import { TextField } from "./controls";

type Outcome = { fired: boolean; overBudget: boolean; failure: string | null };

export function EntryTest({ entry, tester }: { entry: WorldBookEntry; tester: () => RegexTester }) {
  const [text, setText] = useState("");
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const { busy, error, run } = useAction({ inline: true });
  const test = () =>
    run(async () => {
      const jobs = testJobs(entry);
      const result = jobs.length ? await tester().run(jobs, text) : { verdicts: new Map<number, boolean>(), overBudget: [], failure: null };
      setOutcome({ fired: testFires(entry, text, result.verdicts), overBudget: result.overBudget.length > 0, failure: result.failure });
    });
  return (
    <div class="entry-test">
      <div class="inline-form">
        <TextField
          class="grow"
          label={t("creatorWorld.worldBook.testText")}
          value={text}
          onValue={(v) => {
            setText(v);
            setOutcome(null);
          }}
          testId="entry-test-text"
        />
        <button type="button" class="button" disabled={busy} onClick={() => void test()} data-testid="entry-test-run">
          {t("creatorWorld.worldBook.testRun")}
        </button>
      </div>
      {error && (
        <p class="test-result" role="alert" data-testid="entry-test-error">
          {error}
        </p>
      )}
      {outcome && (
        <p class={outcome.fired ? "test-result fired" : "test-result"} role="status" data-testid="entry-test-result" data-fired={String(outcome.fired)}>
          {outcome.fired ? t("creatorWorld.worldBook.fired") : t("creatorWorld.worldBook.notFired")}
          {outcome.overBudget && <span class="muted small"> {t("creatorWorld.worldBook.overBudget")}</span>}
          {outcome.failure && <span class="muted small"> {outcome.failure}</span>}
        </p>
      )}
    </div>
  );
}

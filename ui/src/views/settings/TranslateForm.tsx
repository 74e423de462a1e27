// A new translation of the interface by the default model: the code, its refusal, the progress,
// and how the translation ended. The translation outlives the screen (it cannot be stopped).
import { useEffect, useRef, useState } from "preact/hooks";
import { ErrorBox } from "../../components/ErrorBox";
import { tx } from "../../components/Text";
import { t } from "../../i18n";
import { checkLanguageCode, codeRefusalText } from "../../languages/code";
import type { TranslateOutcome } from "../../languages/translate";
import { startTranslation, translation } from "../../stores/languages";
import { useStore } from "../../stores/store";

export function TranslateForm() {
  const job = useStore(translation);
  const [typed, setTyped] = useState("");
  const [refusal, setRefusal] = useState<string | null>(null);
  const running = job?.running === true;
  // Whether a translation ran while the screen was open: its outcome is then brought into view.
  const sawRunning = useRef(running);
  if (running) sawRunning.current = true;

  const submit = (e: Event) => {
    e.preventDefault();
    const check = checkLanguageCode(typed);
    if (!check.ok) return setRefusal(codeRefusalText(check.reason, typed));
    setRefusal(null);
    void startTranslation(check.code);
  };

  return (
    <form class="translate-form" onSubmit={submit} aria-labelledby="settings-translate">
      <h3 class="subheading" id="settings-translate">
        {t("settings.language.translate")}
      </h3>
      <p class="muted small">{t("settings.language.translateIntro")}</p>
      <div class="translate-row">
        <label class="field field-inline grow">
          <span class="field-label">{t("settings.language.code")}</span>
          <input
            class="input"
            value={typed}
            placeholder={t("settings.language.codePlaceholder")}
            onInput={(e) => setTyped(e.currentTarget.value)}
            disabled={running}
            data-testid="translate-code"
          />
        </label>
        <button type="submit" class="button button-primary" disabled={running} data-testid="translate-start">
          {t("settings.language.start")}
        </button>
      </div>
      {refusal !== null && (
        <p class="form-error" role="alert" data-testid="translate-refused">
          {refusal}
        </p>
      )}
      {job?.running && (
        <p class="muted" role="status" data-testid="translate-progress">
          <progress max={job.total || 1} value={job.done} />
          {tx("settings.language.progress", { code: job.code, done: job.done, total: job.total })}
        </p>
      )}
      {job && !job.running && <Outcome code={job.code} outcome={job.outcome} reveal={sawRunning.current} />}
    </form>
  );
}

/**
 * How a translation ended: how many of the page's texts the language now has (warning when some
 * stay in Chinese), or the failure; with `reveal`, brought into view when it appears.
 */
function Outcome({ code, outcome, reveal }: { code: string; outcome: TranslateOutcome; reveal: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (reveal) box.current?.scrollIntoView({ block: "nearest" });
  }, []);
  if (!outcome.ok)
    return (
      <div ref={box} class="translate-outcome">
        <ErrorBox title={tx("settings.language.failed", { code })} testId="translate-error">
          <p data-testid="translate-error-text">{outcome.error}</p>
          {outcome.restoreError !== null && (
            <>
              <strong>{t("settings.language.restoreFailed")}</strong>
              <p data-testid="translate-restore-error">{outcome.restoreError}</p>
            </>
          )}
        </ErrorBox>
      </div>
    );
  const { translated, total } = outcome;
  return (
    <div ref={box} class="notice translate-outcome translate-done" role="status" data-testid="translate-done">
      <p>{tx("settings.language.done", { code })}</p>
      <p data-testid="translate-coverage">{t("settings.language.coverage", { translated, total })}</p>
      {translated < total && (
        <p class="warning-text" data-testid="translate-missing">
          {t("settings.language.missing", { missing: total - translated })}
        </p>
      )}
    </div>
  );
}

// The interface language: the choice among the built-in and the translated languages, the
// translated languages with use and delete, and a new translation by the default model.
import { useEffect, useState } from "preact/hooks";
import { confirmDialog } from "../../components/dialogs";
import { ErrorBox } from "../../components/ErrorBox";
import { language, t } from "../../i18n";
import { chooseLanguage, deleteLanguage } from "../../languages/cached";
import { checkLanguageCode } from "../../languages/code";
import { cachedLanguages, refreshCachedLanguages, startTranslation, translation } from "../../languages/state";
import { useStore } from "../../stores/store";

/** The built-in languages under their own names, the same in every pack. */
const BUILT_IN_NAMES: Readonly<Record<string, string>> = { "zh-CN": "简体中文", "en-US": "English" };

export function LanguageSection() {
  const current = useStore(language).code;
  const list = useStore(cachedLanguages);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    void refreshCachedLanguages();
  }, []);
  const codes = list.state === "ready" ? list.codes : [];

  const run = async (work: () => Promise<void>) => {
    setError(null);
    try {
      await work();
    } catch (e) {
      setError(String(e));
    }
  };
  const choose = (code: string) => run(() => chooseLanguage(code));
  const remove = async (code: string) => {
    const ok = await confirmDialog({
      title: t("settings.language.deleteTitle"),
      message: t("settings.language.deleteBody", { code }),
      confirmLabel: t("settings.language.delete"),
      danger: true,
      testId: "delete-language-dialog",
    });
    if (!ok) return;
    await run(() => deleteLanguage(code));
    await refreshCachedLanguages();
  };

  const options = [...Object.keys(BUILT_IN_NAMES), ...codes];
  if (!options.includes(current)) options.push(current);
  return (
    <section class="settings-section" aria-labelledby="settings-language">
      <h2 id="settings-language">{t("settings.language.title")}</h2>
      <label class="field field-narrow">
        <span class="field-label">{t("settings.language.choose")}</span>
        <select class="input" value={current} onChange={(e) => void choose(e.currentTarget.value)} data-testid="language-select">
          {options.map((code) => (
            <option key={code} value={code}>
              {BUILT_IN_NAMES[code] ?? code}
            </option>
          ))}
        </select>
      </label>
      {error !== null && (
        <p class="error-box" role="alert" data-testid="language-error">
          {error}
        </p>
      )}

      <h3 class="subheading">{t("settings.language.cached")}</h3>
      {list.state === "error" && (
        <ErrorBox title={t("settings.language.cachedFailed")} testId="cached-language-error">
          <p>{list.message}</p>
        </ErrorBox>
      )}
      {list.state === "ready" && codes.length === 0 && (
        <p class="muted small" data-testid="cached-language-empty">
          {t("settings.language.cachedEmpty")}
        </p>
      )}
      {codes.length > 0 && (
        <ul class="column-list language-list" data-testid="cached-language-list">
          {codes.map((code) => (
            <li key={code} class="language-item" data-testid="cached-language-item" data-lang={code}>
              <span class="language-code">{code}</span>
              {code === current ? (
                <span class="badge" data-testid="cached-language-current">
                  {t("settings.language.current")}
                </span>
              ) : (
                <button type="button" class="button" aria-label={t("settings.language.useFor", { code })} onClick={() => void choose(code)} data-testid="cached-language-use">
                  {t("settings.language.use")}
                </button>
              )}
              <button type="button" class="button button-danger-quiet" aria-label={t("settings.language.deleteFor", { code })} onClick={() => void remove(code)} data-testid="cached-language-delete">
                {t("settings.language.delete")}
              </button>
            </li>
          ))}
        </ul>
      )}

      <TranslateForm />
    </section>
  );
}

function TranslateForm() {
  const job = useStore(translation);
  const [typed, setTyped] = useState("");
  const [refusal, setRefusal] = useState<string | null>(null);
  const running = job?.running === true;

  const submit = (e: Event) => {
    e.preventDefault();
    const check = checkLanguageCode(typed);
    if (!check.ok) {
      const code = typed.trim();
      setRefusal(check.reason === "empty" ? t("settings.language.emptyCode") : check.reason === "builtIn" ? t("settings.language.builtInCode", { code }) : check.text!);
      return;
    }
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
          {t("settings.language.progress", { code: job.code, done: job.done, total: job.total })}
        </p>
      )}
      {job && !job.running && job.outcome.ok && (
        <p class="notice" role="status" data-testid="translate-done">
          {t("settings.language.done", { code: job.code })}
        </p>
      )}
      {job && !job.running && !job.outcome.ok && (
        <ErrorBox title={t("settings.language.failed", { code: job.code })} testId="translate-error">
          <p data-testid="translate-error-text">{job.outcome.error}</p>
          {job.outcome.restoreError !== null && (
            <>
              <strong>{t("settings.language.restoreFailed")}</strong>
              <p data-testid="translate-restore-error">{job.outcome.restoreError}</p>
            </>
          )}
        </ErrorBox>
      )}
    </form>
  );
}

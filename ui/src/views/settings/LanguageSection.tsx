// The interface language: the choice among the built-in and the translated languages, the
// translated languages with use and delete, and a new translation by the default model.
import { useEffect } from "preact/hooks";
import { confirmDialog } from "../../components/dialogs";
import { tx, UserText } from "../../components/Text";
import { ErrorBox } from "../../components/ErrorBox";
import { useAction } from "../../components/load";
import { isolate } from "../../format";
import { language, t } from "../../i18n";
import { chooseLanguage, deleteLanguage } from "../../languages/cached";
import { cachedLanguages, refreshCachedLanguages } from "../../stores/languages";
import { loaded, useStore } from "../../stores/store";
import { TranslateForm } from "./TranslateForm";

/** The built-in languages under their own names, the same in every pack. */
const BUILT_IN_NAMES: Readonly<Record<string, string>> = { "zh-CN": "简体中文", "en-US": "English" };

export function LanguageSection() {
  const current = useStore(language).code;
  const list = useStore(cachedLanguages);
  useEffect(() => {
    void refreshCachedLanguages();
  }, []);
  const codes = loaded(list) ?? [];
  const { error, run } = useAction({ inline: true });
  const choose = (code: string) => run(() => chooseLanguage(code));
  const remove = async (code: string) => {
    const ok = await confirmDialog({
      title: t("settings.language.deleteTitle"),
      message: tx("settings.language.deleteBody", { code }),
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
              {BUILT_IN_NAMES[code] ?? isolate(code)}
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
              <UserText class="language-code" text={code} />
              {code === current ? (
                <span class="badge" data-testid="cached-language-current">
                  {t("settings.language.current")}
                </span>
              ) : (
                <button
                  type="button"
                  class="button"
                  aria-label={t("settings.language.useFor", { code: isolate(code) })}
                  onClick={() => void choose(code)}
                  data-testid="cached-language-use"
                >
                  {t("settings.language.use")}
                </button>
              )}
              <button
                type="button"
                class="button button-danger-quiet"
                aria-label={t("settings.language.deleteFor", { code: isolate(code) })}
                onClick={() => void remove(code)}
                data-testid="cached-language-delete"
              >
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

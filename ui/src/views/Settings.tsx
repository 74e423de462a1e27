// The settings screen: chat models, the preset library and the interface language. Every change
// is stored at once as one whole-record write; a failed write is shown here until one succeeds.
import { t } from "../i18n";
import { loadSettings, settings, writeError } from "../stores/settings";
import { useStore } from "../stores/store";
import "../styles/settings.css";
import { LanguageSection } from "./settings/LanguageSection";
import { ModelSection } from "./settings/ModelSection";
import { PresetSection } from "./settings/PresetSection";

export function Settings() {
  const value = useStore(settings);
  const failed = useStore(writeError);
  return (
    <main class="page settings-page" data-testid="settings-view">
      <header class="page-header">
        <h1>{t("settings.title")}</h1>
      </header>
      {failed !== null && (
        <div class="error-box" role="alert" data-testid="settings-write-error">
          <strong>{t("settings.writeFailed")}</strong>
          <p>{failed}</p>
        </div>
      )}
      {value === null ? (
        <div class="error-box" role="alert" data-testid="settings-load-error">
          <strong>{t("settings.loadFailed")}</strong>
          <p>
            <button type="button" class="button" onClick={() => void loadSettings().catch(() => undefined)}>
              {t("common.retry")}
            </button>
          </p>
        </div>
      ) : (
        <>
          <ModelSection value={value} />
          <PresetSection value={value} />
          <LanguageSection />
        </>
      )}
    </main>
  );
}

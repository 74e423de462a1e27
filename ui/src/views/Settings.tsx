// The settings screen: chat models, the preset library and the interface language. Every change
// is stored at once as one whole-record write; a failed write is shown here until one succeeds.
import { ErrorBox } from "../components/ErrorBox";
import { t } from "../i18n";
import { loadSettings, settings, writeError } from "../stores/settings";
import { useStore } from "../stores/store";
import "../styles/settings.css";
import { LanguageSection } from "./settings/LanguageSection";
import { ModelSection } from "./settings/ModelSection";
import { PresetSection } from "./settings/PresetSection";

export function Settings() {
  const read = useStore(settings);
  const failed = useStore(writeError);
  return (
    <main class="page settings-page" data-testid="settings-view">
      <header class="page-header">
        <h1>{t("settings.title")}</h1>
      </header>
      {failed !== null && (
        <ErrorBox title={t("settings.writeFailed")} testId="settings-write-error">
          <p>{failed}</p>
        </ErrorBox>
      )}
      {read.state === "loading" && <p class="muted">{t("common.loading")}</p>}
      {read.state === "error" && (
        <ErrorBox title={t("settings.loadFailed")} testId="settings-load-error">
          <p>{read.message}</p>
          <p>
            <button type="button" class="button" onClick={() => void loadSettings().catch(() => undefined)}>
              {t("common.retry")}
            </button>
          </p>
        </ErrorBox>
      )}
      {read.state === "ready" && (
        <>
          <ModelSection value={read.value} />
          <PresetSection value={read.value} />
          <LanguageSection />
        </>
      )}
    </main>
  );
}

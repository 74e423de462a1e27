// The first-run notice: what Velmora is, and that a chat model must be added in the settings.
// Dismissing it sets the one browser-storage key the page keeps.
import { t } from "../i18n";
import { routeHref } from "../routes";

const ONBOARDING_KEY = "onboarding_completed";

export function onboardingDone(): boolean {
  return localStorage.getItem(ONBOARDING_KEY) === "true";
}

export function Welcome({ onDone }: { onDone: () => void }) {
  const finish = () => {
    localStorage.setItem(ONBOARDING_KEY, "true");
    onDone();
  };
  return (
    <main class="page page-center" data-testid="welcome-view">
      <section class="panel welcome" aria-labelledby="welcome-title">
        <h1 id="welcome-title">{t("onboarding.title")}</h1>
        <p>{t("onboarding.what")}</p>
        <p>{t("onboarding.local")}</p>
        <p class="callout">{t("onboarding.model")}</p>
        <div class="toolbar">
          <a class="button" href={routeHref({ name: "settings" })} onClick={finish} data-testid="welcome-settings">
            {t("onboarding.openSettings")}
          </a>
          <button type="button" class="button button-primary" onClick={finish} autoFocus data-testid="welcome-start">
            {t("onboarding.start")}
          </button>
        </div>
      </section>
    </main>
  );
}

// The view of a route whose screen is not built yet, and of an address that leads nowhere.
import { t } from "../i18n";
import { routeHref } from "../routes";

export function Coming() {
  return (
    <main class="page page-center" data-testid="coming-view">
      <section class="panel">
        <h1>{t("common.coming.title")}</h1>
        <p>{t("common.coming.body")}</p>
        <a class="button" href={routeHref({ name: "cards" })}>
          {t("common.coming.toCards")}
        </a>
      </section>
    </main>
  );
}

export function NotFound({ hash }: { hash: string }) {
  return (
    <main class="page page-center" data-testid="not-found-view">
      <section class="panel">
        <h1>{t("common.notFound.title")}</h1>
        <p>{t("common.notFound.body", { hash })}</p>
        <a class="button" href={routeHref({ name: "cards" })}>
          {t("common.coming.toCards")}
        </a>
      </section>
    </main>
  );
}

// The view of an address that leads nowhere.
import { tx } from "../components/Text";
import { t } from "../i18n";
import { routeHref } from "../routes";

export function NotFound({ hash }: { hash: string }) {
  return (
    <main class="page page-center" data-testid="not-found-view">
      <section class="panel">
        <h1>{t("common.notFound.title")}</h1>
        <p>{tx("common.notFound.body", { hash })}</p>
        <a class="button" href={routeHref({ name: "cards" })}>
          {t("common.coming.toCards")}
        </a>
      </section>
    </main>
  );
}

// The card list: search, sort, create, import, export, clone and delete. The list is read again
// after every change; the back end keeps it newest first.
import { useEffect, useState } from "preact/hooks";
import { invoke } from "../bridge/client";
import { openDialog } from "../bridge/shell";
import { visibleCards, type CardSort } from "../cards/list";
import { confirmDialog, errorDialog, textDialog } from "../components/dialogs";
import { formatTime } from "../format";
import { language, t } from "../i18n";
import type { CardListItem } from "../records/card";
import { routeHref } from "../routes";
import { useStore } from "../stores/store";

type Load = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; items: CardListItem[] };

export function CardList() {
  const lang = useStore(language).code;
  const [load, setLoad] = useState<Load>({ state: "loading" });
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<CardSort>("recent");
  const [exported, setExported] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const refresh = async () => {
    try {
      setLoad({ state: "ready", items: await invoke("list_cards") });
    } catch (e) {
      setLoad({ state: "error", message: String(e) });
    }
  };
  useEffect(() => {
    void refresh();
  }, []);

  // Runs one change, shows its error as the back end wrote it, and reads the list again.
  const change = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (e) {
      void errorDialog(String(e));
    } finally {
      setBusy(false);
      await refresh();
    }
  };

  const create = async () => {
    const name = await textDialog({ title: t("cards.newTitle"), label: t("cards.nameLabel"), confirmLabel: t("cards.create"), testId: "new-card-dialog" });
    if (name !== null) await change(async () => void (await invoke("create_card", { name: name.trim() })));
  };
  const importCard = () =>
    change(async () => {
      const filePath = await openDialog({ multiple: false, filters: [{ name: "JSON", extensions: ["json"] }] });
      if (filePath !== null) await invoke("import_card", { filePath });
    });
  const clone = (c: CardListItem) => change(async () => void (await invoke("clone_card", { cardId: c.cardId })));
  const exportCard = (c: CardListItem) =>
    change(async () => setExported(await invoke("export_card", { cardId: c.cardId, includeHistory: false })));
  const remove = async (c: CardListItem) => {
    const ok = await confirmDialog({
      title: t("cards.deleteTitle"),
      message: t("cards.deleteBody", { name: c.cardName || t("cards.unnamed") }),
      confirmLabel: t("cards.delete"),
      danger: true,
      testId: "delete-card-dialog",
    });
    if (ok) await change(() => invoke("delete_card", { cardId: c.cardId }).then(() => undefined));
  };

  return (
    <main class="page" data-testid="card-list-view" aria-busy={busy || load.state === "loading"}>
      <header class="page-header">
        <h1>{t("cards.title")}</h1>
        <div class="toolbar">
          <button type="button" class="button button-primary" onClick={create} disabled={busy} data-testid="new-card">
            {t("cards.new")}
          </button>
          <button type="button" class="button" onClick={importCard} disabled={busy} data-testid="import-card">
            {t("cards.import")}
          </button>
        </div>
      </header>

      {exported !== null && (
        <div class="notice" role="status" data-testid="export-notice">
          <span>{t("cards.exported")}</span>
          <code class="path" data-testid="export-path">
            {exported}
          </code>
          <button type="button" class="icon-button" aria-label={t("cards.dismiss")} onClick={() => setExported(null)}>
            ×
          </button>
        </div>
      )}

      <div class="filters">
        <label class="field field-inline grow">
          <span class="field-label">{t("cards.search")}</span>
          <input
            class="input"
            type="search"
            value={query}
            placeholder={t("cards.searchPlaceholder")}
            data-testid="card-search"
            onInput={(e) => setQuery(e.currentTarget.value)}
          />
        </label>
        <label class="field field-inline">
          <span class="field-label">{t("cards.sort")}</span>
          <select class="input" value={sort} data-testid="card-sort" onChange={(e) => setSort(e.currentTarget.value as CardSort)}>
            <option value="recent">{t("cards.sortRecent")}</option>
            <option value="name">{t("cards.sortName")}</option>
          </select>
        </label>
      </div>

      {load.state === "loading" && <p class="muted" data-testid="card-list-loading">{t("common.loading")}</p>}
      {load.state === "error" && (
        <div class="error-box" role="alert" data-testid="card-list-error">
          <strong>{t("cards.loadFailed")}</strong>
          <p>{load.message}</p>
          <button type="button" class="button" onClick={() => void refresh()}>
            {t("common.retry")}
          </button>
        </div>
      )}
      {load.state === "ready" && <Cards items={load.items} query={query} sort={sort} lang={lang} busy={busy} on={{ clone, exportCard, remove }} />}
    </main>
  );
}

interface CardsProps {
  items: CardListItem[];
  query: string;
  sort: CardSort;
  lang: string;
  busy: boolean;
  on: { clone(c: CardListItem): void; exportCard(c: CardListItem): void; remove(c: CardListItem): void };
}

function Cards({ items, query, sort, lang, busy, on }: CardsProps) {
  if (items.length === 0) return <p class="empty" data-testid="card-list-empty">{t("cards.empty")}</p>;
  const shown = visibleCards(items, query, sort);
  if (shown.length === 0) return <p class="empty" data-testid="card-list-no-match">{t("cards.noMatch", { query: query.trim() })}</p>;
  return (
    <>
      <p class="muted small">{t("cards.count", { count: shown.length })}</p>
      <ul class="card-grid" data-testid="card-list">
        {shown.map((c) => {
          const name = c.cardName || t("cards.unnamed");
          return (
            <li key={c.cardId} class="card-item" data-testid="card-item" data-card-id={c.cardId}>
              <div class="card-body">
                <h2 class="card-name" data-testid="card-name">
                  {name}
                </h2>
                <p class="muted small">
                  <span data-testid="card-characters">{t("cards.characters", { count: c.characterCount })}</span>
                  {" · "}
                  <time dateTime={c.lastSavedAt}>{t("cards.savedAt", { time: formatTime(c.lastSavedAt, lang) })}</time>
                </p>
              </div>
              <div class="card-actions" role="group" aria-label={t("cards.actions", { name })}>
                <a class="button button-primary" href={routeHref({ name: "play", cardId: c.cardId })} data-testid="card-play">
                  {t("cards.play")}
                </a>
                <a class="button" href={routeHref({ name: "create", cardId: c.cardId })} data-testid="card-edit">
                  {t("cards.edit")}
                </a>
                <a class="button" href={routeHref({ name: "assets", cardId: c.cardId })} data-testid="card-assets">
                  {t("cards.assets")}
                </a>
                <button type="button" class="button" disabled={busy} onClick={() => on.clone(c)} data-testid="card-clone">
                  {t("cards.clone")}
                </button>
                <button type="button" class="button" disabled={busy} onClick={() => on.exportCard(c)} data-testid="card-export">
                  {t("cards.export")}
                </button>
                <button type="button" class="button button-danger-quiet" disabled={busy} onClick={() => on.remove(c)} data-testid="card-delete">
                  {t("cards.delete")}
                </button>
              </div>
            </li>
          );
        })}
      </ul>
    </>
  );
}

// The card library: a list of the cards (search, sort) beside the selected card's details and
// actions; create and import above. The list is read again after every change; the back end
// keeps it newest first. The selection outlives the view: coming back from play or the creator
// shows the same card selected and in view.
import { useMemo, useState } from "preact/hooks";
import { invoke } from "../bridge/client";
import { openDialog } from "../bridge/shell";
import { matchesQuery, visibleCards, type CardSort } from "../cards/list";
import { confirmDialog, textDialog } from "../components/dialogs";
import { ErrorBox } from "../components/ErrorBox";
import { useAction, useLoad } from "../components/load";
import { tx } from "../components/Text";
import { shownName } from "../format";
import { language, t } from "../i18n";
import { forgetCard, stopCardWork } from "../play/controllers";
import type { CardListItem, RpCard } from "../records/records.gen";
import { loaded, useStore } from "../stores/store";
import { CardDetails } from "./cards/CardDetails";
import { CardRows } from "./cards/CardRows";

// The list as last read and the card selected: coming back to the library shows them at once
// while the list is read again.
let lastList: CardListItem[] | null = null;
let lastSelectedId: string | null = null;

/** What the last import or export left to say: the imported card's name, or the exported file's path. */
type Notice = { kind: "imported"; name: string } | { kind: "exported"; path: string };

function sameList(a: readonly CardListItem[], b: readonly CardListItem[]): boolean {
  return (
    a.length === b.length &&
    a.every((x, i) => {
      const y = b[i]!;
      return x.cardId === y.cardId && x.cardName === y.cardName && x.lastSavedAt === y.lastSavedAt && x.characterCount === y.characterCount;
    })
  );
}

/** The list from the back end; an unchanged list answers the last one, so nothing renders again. */
async function readList(): Promise<CardListItem[]> {
  const items = await invoke("list_cards");
  if (lastList && sameList(lastList, items)) return lastList;
  return (lastList = items);
}

export function CardList() {
  const lang = useStore(language).locale;
  const [load, refresh] = useLoad(readList, [], lastList ?? undefined);
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<CardSort>("recent");
  const [selectedId, setSelectedId] = useState(lastSelectedId);
  // The card to bring into view once it is selected: the one selected before leaving, or one just made.
  const [reveal, setReveal] = useState(lastSelectedId);
  const [notice, setNotice] = useState<Notice | null>(null);
  // Every change shows its error as the back end wrote it, and reads the list again.
  const { busy, run: change } = useAction({ after: refresh });

  const items = loaded(load) ?? null;
  const shown = useMemo(() => (items ? visibleCards(items, query, sort) : []), [items, query, sort]);
  const selected = shown.find((c) => c.cardId === selectedId) ?? shown[0] ?? null;
  lastSelectedId = selected?.cardId ?? selectedId;

  const select = (c: CardListItem) => setSelectedId(c.cardId);
  // A card just made, cloned or imported is selected and brought into view, the search cleared if it would hide it.
  const adopt = (card: RpCard) => {
    setSelectedId(card.cardId);
    setReveal(card.cardId);
    if (!matchesQuery(card.cardName, query)) setQuery("");
  };

  const create = async () => {
    const name = await textDialog({
      title: t("cards.newTitle"),
      label: t("cards.nameLabel"),
      confirmLabel: t("cards.create"),
      blankNote: t("cards.nameNeeded", { create: t("cards.create") }),
      testId: "new-card-dialog",
    });
    if (name !== null) await change(async () => adopt(await invoke("create_card", { name: name.trim() })));
  };
  const importCard = () =>
    change(async () => {
      setNotice(null);
      const filePath = await openDialog({ multiple: false, filters: [{ name: "JSON", extensions: ["json"] }] });
      if (filePath === null) return;
      const card = await invoke("import_card", { filePath });
      adopt(card);
      setNotice({ kind: "imported", name: shownName(card.cardName) });
    });
  const clone = (c: CardListItem) => change(async () => adopt(await invoke("clone_card", { cardId: c.cardId })));
  const exportCard = (c: CardListItem) =>
    change(async () => {
      setNotice(null);
      setNotice({ kind: "exported", path: await invoke("export_card", { cardId: c.cardId, includeHistory: false }) });
    });
  const remove = async (c: CardListItem) => {
    const ok = await confirmDialog({
      title: t("cards.deleteTitle"),
      message: tx("cards.deleteBody", { name: shownName(c.cardName) }),
      confirmLabel: t("cards.delete"),
      danger: true,
      testId: "delete-card-dialog",
    });
    if (ok)
      await change(async () => {
        // A turn still running for the card would store its reply after the card is gone.
        await stopCardWork(c.cardId);
        await invoke("delete_card", { cardId: c.cardId });
        forgetCard(c.cardId);
      });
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

      {notice !== null && (
        <div class="notice" role="status" data-testid={notice.kind === "imported" ? "import-notice" : "export-notice"}>
          {notice.kind === "imported" ? (
            <span>{tx("cards.imported", { cardName: notice.name })}</span>
          ) : (
            <>
              <span>{t("cards.exported")}</span>
              <code class="path" data-testid="export-path">
                {notice.path}
              </code>
            </>
          )}
          <button type="button" class="icon-button" aria-label={t("cards.dismiss")} onClick={() => setNotice(null)}>
            ×
          </button>
        </div>
      )}

      {load.state === "loading" && (
        <p class="muted" data-testid="card-list-loading">
          {t("common.loading")}
        </p>
      )}
      {load.state === "error" && (
        <ErrorBox title={t("cards.loadFailed")} testId="card-list-error">
          <p>{load.message}</p>
          <button type="button" class="button" onClick={() => void refresh()}>
            {t("common.retry")}
          </button>
        </ErrorBox>
      )}
      {items?.length === 0 && (
        <p class="empty" data-testid="card-list-empty">
          {t("cards.empty")}
        </p>
      )}
      {items && items.length > 0 && (
        <div class="library">
          <section class="library-list" aria-label={t("cards.title")}>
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
            {shown.length === 0 ? (
              <p class="empty" data-testid="card-list-no-match">
                {tx("cards.noMatch", { query: query.trim() })}
              </p>
            ) : (
              <>
                <p class="muted small">{t("cards.count", { count: shown.length })}</p>
                <CardRows items={shown} selected={selected} reveal={reveal} lang={lang} onSelect={select} onRevealed={() => setReveal(null)} />
              </>
            )}
          </section>
          {selected && <CardDetails card={selected} lang={lang} busy={busy} on={{ clone, exportCard, remove }} />}
        </div>
      )}
    </main>
  );
}

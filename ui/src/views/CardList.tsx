// The card library: a list of the cards (search, sort) beside the selected card's details and
// actions (play, edit, assets, clone, export, delete); create and import above. The list is read
// again after every change; the back end keeps it newest first. Rows are light (name and one
// line of facts) so that thousands of cards lay out quickly; the actions exist once, for the
// selected card. The list is a listbox: one tab stop, arrow keys, Home and End move the
// selection, Enter plays the selected card, a double click plays a card.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { invoke } from "../bridge/client";
import { openDialog } from "../bridge/shell";
import { visibleCards, type CardSort } from "../cards/list";
import { confirmDialog, errorDialog, textDialog } from "../components/dialogs";
import { ErrorBox } from "../components/ErrorBox";
import { formatTime } from "../format";
import { language, t } from "../i18n";
import type { CardListItem, RpCard } from "../records/card";
import { navigate, routeHref } from "../routes";
import { useStore } from "../stores/store";

type Load = { state: "loading" } | { state: "error"; message: string } | { state: "ready"; items: CardListItem[] };

const nameOf = (c: CardListItem) => c.cardName || t("cards.unnamed");

// The list as last read: coming back to the library shows it at once while it is read again.
let lastList: CardListItem[] | null = null;

function sameList(a: readonly CardListItem[], b: readonly CardListItem[]): boolean {
  return (
    a.length === b.length &&
    a.every((x, i) => {
      const y = b[i]!;
      return x.cardId === y.cardId && x.cardName === y.cardName && x.lastSavedAt === y.lastSavedAt && x.characterCount === y.characterCount;
    })
  );
}

export function CardList() {
  const lang = useStore(language).locale;
  const [load, setLoad] = useState<Load>(() => (lastList ? { state: "ready", items: lastList } : { state: "loading" }));
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<CardSort>("recent");
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [exported, setExported] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const refresh = async () => {
    try {
      const items = await invoke("list_cards");
      if (lastList && sameList(lastList, items)) return setLoad((l) => (l.state === "ready" ? l : { state: "ready", items: lastList! }));
      lastList = items;
      setLoad({ state: "ready", items });
    } catch (e) {
      setLoad({ state: "error", message: String(e) });
    }
  };
  useEffect(() => {
    void refresh();
  }, []);

  const shown = useMemo(() => (load.state === "ready" ? visibleCards(load.items, query, sort) : []), [load, query, sort]);
  const selected = shown.find((c) => c.cardId === selectedId) ?? shown[0] ?? null;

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
  const adopt = (card: RpCard) => setSelectedId(card.cardId);

  const create = async () => {
    const name = await textDialog({ title: t("cards.newTitle"), label: t("cards.nameLabel"), confirmLabel: t("cards.create"), testId: "new-card-dialog" });
    if (name !== null) await change(async () => adopt(await invoke("create_card", { name: name.trim() })));
  };
  const importCard = () =>
    change(async () => {
      const filePath = await openDialog({ multiple: false, filters: [{ name: "JSON", extensions: ["json"] }] });
      if (filePath !== null) adopt(await invoke("import_card", { filePath }));
    });
  const clone = (c: CardListItem) => change(async () => adopt(await invoke("clone_card", { cardId: c.cardId })));
  const exportCard = (c: CardListItem) =>
    change(async () => setExported(await invoke("export_card", { cardId: c.cardId, includeHistory: false })));
  const remove = async (c: CardListItem) => {
    const ok = await confirmDialog({
      title: t("cards.deleteTitle"),
      message: t("cards.deleteBody", { name: nameOf(c) }),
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

      {load.state === "loading" && <p class="muted" data-testid="card-list-loading">{t("common.loading")}</p>}
      {load.state === "error" && (
        <ErrorBox title={t("cards.loadFailed")} testId="card-list-error">
          <p>{load.message}</p>
          <button type="button" class="button" onClick={() => void refresh()}>
            {t("common.retry")}
          </button>
        </ErrorBox>
      )}
      {load.state === "ready" && load.items.length === 0 && (
        <p class="empty" data-testid="card-list-empty">
          {t("cards.empty")}
        </p>
      )}
      {load.state === "ready" && load.items.length > 0 && (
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
                {t("cards.noMatch", { query: query.trim() })}
              </p>
            ) : (
              <>
                <p class="muted small">{t("cards.count", { count: shown.length })}</p>
                <Rows items={shown} selected={selected} lang={lang} onSelect={(c) => setSelectedId(c.cardId)} />
              </>
            )}
          </section>
          {selected && <Details card={selected} lang={lang} busy={busy} on={{ clone, exportCard, remove }} />}
        </div>
      )}
    </main>
  );
}

interface RowsProps {
  items: CardListItem[];
  selected: CardListItem | null;
  lang: string;
  onSelect(c: CardListItem): void;
}

function Rows({ items, selected, lang, onSelect }: RowsProps) {
  const list = useRef<HTMLUListElement>(null);
  // One listener for all rows: a row's card is found by its data-card-id.
  const rowOf = (e: MouseEvent) => {
    const id = (e.target as Element).closest<HTMLElement>("[data-card-id]")?.dataset.cardId;
    return items.find((c) => c.cardId === id);
  };
  const keys = (e: KeyboardEvent) => {
    if (e.key === "Enter" && selected) {
      e.preventDefault();
      return navigate({ name: "play", cardId: selected.cardId });
    }
    const at = selected ? items.indexOf(selected) : -1;
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const next = items[Math.max(0, Math.min(items.length - 1, to))];
    if (next) onSelect(next);
  };
  // Keep the active row in view as the selection moves by keyboard.
  useEffect(() => {
    if (document.activeElement === list.current) list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
  }, [selected]);
  return (
    <ul
      class="card-rows"
      ref={list}
      role="listbox"
      tabIndex={0}
      aria-label={t("cards.title")}
      aria-activedescendant={selected ? `card-row-${selected.cardId}` : undefined}
      data-testid="card-list"
      onKeyDown={keys}
      onClick={(e) => {
        const c = rowOf(e);
        if (c) onSelect(c);
      }}
      onDblClick={(e) => {
        const c = rowOf(e);
        if (c) navigate({ name: "play", cardId: c.cardId });
      }}
    >
      {items.map((c) => (
        <li
          key={c.cardId}
          id={`card-row-${c.cardId}`}
          role="option"
          class="card-row"
          aria-selected={c === selected}
          data-testid="card-item"
          data-card-id={c.cardId}
        >
          <span class="card-name" data-testid="card-name">
            {nameOf(c)}
          </span>
          <span class="card-facts">{`${t("cards.characters", { count: c.characterCount })} · ${formatTime(c.lastSavedAt, lang)}`}</span>
        </li>
      ))}
    </ul>
  );
}

interface DetailsProps {
  card: CardListItem;
  lang: string;
  busy: boolean;
  on: { clone(c: CardListItem): void; exportCard(c: CardListItem): void; remove(c: CardListItem): void };
}

function Details({ card, lang, busy, on }: DetailsProps) {
  return (
    <section class="panel card-details" aria-labelledby="card-details-name" data-testid="card-details" data-card-id={card.cardId}>
      <h2 id="card-details-name" class="card-details-name" data-testid="card-details-name">
        {nameOf(card)}
      </h2>
      <p class="muted">
        <span data-testid="card-characters">{t("cards.characters", { count: card.characterCount })}</span>
        {" · "}
        <time dateTime={card.lastSavedAt}>{t("cards.savedAt", { time: formatTime(card.lastSavedAt, lang) })}</time>
      </p>
      <div class="card-details-actions" role="group" aria-label={t("cards.actions", { name: nameOf(card) })}>
        <a class="button button-primary button-large" href={routeHref({ name: "play", cardId: card.cardId })} data-testid="card-play">
          {t("cards.play")}
        </a>
        <a class="button" href={routeHref({ name: "create", cardId: card.cardId })} data-testid="card-edit">
          {t("cards.edit")}
        </a>
        <a class="button" href={routeHref({ name: "assets", cardId: card.cardId })} data-testid="card-assets">
          {t("cards.assets")}
        </a>
        <button type="button" class="button" disabled={busy} onClick={() => on.clone(card)} data-testid="card-clone">
          {t("cards.clone")}
        </button>
        <button type="button" class="button" disabled={busy} onClick={() => on.exportCard(card)} data-testid="card-export">
          {t("cards.export")}
        </button>
        <button type="button" class="button button-danger-quiet" disabled={busy} onClick={() => on.remove(card)} data-testid="card-delete">
          {t("cards.delete")}
        </button>
      </div>
    </section>
  );
}

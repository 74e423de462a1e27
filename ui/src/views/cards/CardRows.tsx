// The card list as a listbox: one tab stop; arrow keys, Home and End move the selection, Enter
// plays the selected card, a double click plays a card. Rows are light (name and one line of
// facts) so that thousands of cards lay out quickly.
import { useEffect, useRef } from "preact/hooks";
import { UserText } from "../../components/Text";
import { formatTime, nameTip, shownName } from "../../format";
import { t } from "../../i18n";
import type { CardListItem } from "../../records/records.gen";
import { navigate } from "../../routes";

interface CardRowsProps {
  items: CardListItem[];
  selected: CardListItem | null;
  /** The card to bring into view once, when it is the selected one. */
  reveal: string | null;
  lang: string;
  onSelect(c: CardListItem): void;
  onRevealed(): void;
}

export function CardRows({ items, selected, reveal, lang, onSelect, onRevealed }: CardRowsProps) {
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
  // Keep the active row in view as the selection moves by keyboard, and bring a revealed card into view.
  useEffect(() => {
    const revealing = selected !== null && selected.cardId === reveal;
    if (document.activeElement === list.current || revealing) list.current?.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: "nearest" });
    if (revealing) onRevealed();
  }, [selected, reveal]);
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
          <UserText class="card-name" data-testid="card-name" text={shownName(c.cardName)} title={nameTip(c.cardName)} />
          <span class="card-facts">{`${t("cards.characters", { count: c.characterCount })} · ${formatTime(c.lastSavedAt, lang)}`}</span>
        </li>
      ))}
    </ul>
  );
}

// The selected card's details and its one set of actions: play, edit, assets, clone, export, delete.
import { useState } from "preact/hooks";
import { UserText } from "../../components/Text";
import { characterCount, formatTime, isolate, nameIsCut, nameTip, shownName } from "../../format";
import { t } from "../../i18n";
import type { CardListItem } from "../../records/records.gen";
import { routeHref } from "../../routes";

interface CardDetailsProps {
  card: CardListItem;
  lang: string;
  busy: boolean;
  on: { clone(c: CardListItem): void; exportCard(c: CardListItem): void; remove(c: CardListItem): void };
}

/** A name too long to show whole, behind a disclosure: its text is put in the page only once opened. */
function FullName({ name }: { name: string }) {
  const [open, setOpen] = useState(false);
  return (
    <details class="card-full-name" data-testid="card-full-name" onToggle={(e) => setOpen((e.currentTarget as HTMLDetailsElement).open)}>
      <summary>{t("common.fullName", { count: characterCount(name) })}</summary>
      {open && <UserText class="card-full-name-text" text={name} />}
    </details>
  );
}

export function CardDetails({ card, lang, busy, on }: CardDetailsProps) {
  return (
    <section class="panel card-details" aria-labelledby="card-details-name" data-testid="card-details" data-card-id={card.cardId}>
      <h2 id="card-details-name" class="card-details-name" data-testid="card-details-name">
        <UserText text={shownName(card.cardName)} title={nameTip(card.cardName)} />
      </h2>
      {nameIsCut(card.cardName) && <FullName key={card.cardId} name={card.cardName} />}
      <p class="muted">
        <span data-testid="card-characters">{t("cards.characters", { count: card.characterCount })}</span>
        {" · "}
        <time dateTime={card.lastSavedAt}>{t("cards.savedAt", { time: formatTime(card.lastSavedAt, lang) })}</time>
      </p>
      <div class="card-details-actions" role="group" aria-label={t("cards.actions", { name: isolate(shownName(card.cardName)) })}>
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

// Whether the shell loaded this page again after its web process stopped answering or ended (it
// adds "recovered" to the address's query then). Such a page runs no card script by itself: each
// waits until the user asks for it, so a card whose script froze or crashed the page can still be
// opened and fixed. When the page showed a card's play view then, the shell names that card
// ("paused" in the query): it opens with its stylesheet and intro page paused until the user
// applies them, since a stylesheet alone can hold the page.
import { Store } from "./stores/store";

export function isRecoveredPage(search: string = location.search): boolean {
  return new URLSearchParams(search).has("recovered");
}

/** The card a recovered page names as paused, or null. */
export function pausedCardId(search: string = location.search): string | null {
  const query = new URLSearchParams(search);
  return query.has("recovered") ? query.get("paused") || null : null;
}

/** The card whose stylesheet and intro page wait for the user, for this page's life; null once applied. */
export const pausedCard = new Store<string | null>(pausedCardId(globalThis.location?.search ?? ""));

/** The user applies the paused card's stylesheet and intro page. */
export function applyPausedCard(): void {
  pausedCard.set(null);
}

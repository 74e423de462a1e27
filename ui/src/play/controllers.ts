// The play controllers of the page, one per card for the page's life, so that a running turn, the
// message box's text and the player's answers belong to the card and not to one showing of the
// view. What a controller loaded for the view goes when the view leaves (state.ts, `left`).
import { PlayController } from "./controller";
import type { PlayEffects } from "./effects";
import { restored } from "./state";

const controllers = new Map<string, PlayController>();
/** Message box texts given back after a reload, for cards whose controller is not made yet. */
const recovered = new Map<string, string>();

/** The controller of `cardId`, made with `fx` on first use. */
export function controllerFor(cardId: string, fx: PlayEffects): PlayController {
  let c = controllers.get(cardId);
  if (!c) {
    c = new PlayController(cardId, fx);
    controllers.set(cardId, c);
    const text = recovered.get(cardId);
    recovered.delete(cardId);
    if (text !== undefined) c.setDraft(text);
  }
  return c;
}

/** Every card's message box text (recovered ones not shown yet included). */
export function* allDrafts(): Iterable<readonly [string, string]> {
  yield* recovered;
  for (const [cardId, c] of controllers) yield [cardId, c.state.get().draft] as const;
}

/** Gives a text kept across a reload back to `cardId`'s message box, before anything typed since. */
export function placeDraft(cardId: string, text: string): void {
  const c = controllers.get(cardId);
  if (c) c.setDraft(restored(text, c.state.get().draft));
  else recovered.set(cardId, text);
}

/**
 * Before a card is deleted (or its data replaced): stops its running turn or new game and
 * resolves once that has ended and stored what it stores, so that nothing is written for a card
 * that is gone. Resolves at once when nothing runs.
 */
export function stopCardWork(cardId: string): Promise<void> {
  return controllers.get(cardId)?.stopAndWait() ?? Promise.resolve();
}

/** After a card was deleted: its controller (its draft and answers with it) goes. */
export function forgetCard(cardId: string): void {
  controllers.delete(cardId);
  recovered.delete(cardId);
}

// The play controllers of the page, one per card for the page's life, so that a running turn, the
// message box's text and the player's answers belong to the card and not to one showing of the
// view. What a controller loaded for the view goes when the view leaves (state.ts, `left`).
import { PlayController } from "./controller";
import type { PlayEffects } from "./effects";

const controllers = new Map<string, PlayController>();

/** The controller of `cardId`, made with `fx` on first use. */
export function controllerFor(cardId: string, fx: PlayEffects): PlayController {
  let c = controllers.get(cardId);
  if (!c) {
    c = new PlayController(cardId, fx);
    controllers.set(cardId, c);
  }
  return c;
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
}

// Loading and saving the open card. Saving checks the card against the back end's reader first:
// a card the reader would refuse is never sent, and the fault goes to the log and to the caller.
import { invoke } from "../bridge/client";
import { t } from "../i18n";
import { logError } from "../log";
import type { RpCard } from "../records/records.gen";
import { blankCardName } from "./check";
import { cardProblem, serializeCard } from "./serialize";

export function loadCard(cardId: string): Promise<RpCard> {
  return invoke("load_card", { cardId });
}

/**
 * Sends the card to `save_card`; resolves with the card file's path. Rejects with an `Error` of
 * ours when the card's name is blank or the card breaks the reader's invariant (nothing is sent),
 * else with the back end's.
 */
export async function saveCard(card: RpCard): Promise<string> {
  if (blankCardName(card)) throw new Error(t("creator.save.blankName"));
  const problem = cardProblem(card);
  if (problem !== null) {
    logError(`creator: the card was not saved: ${problem}`);
    throw new Error(t("creator.save.malformed", { problem }));
  }
  return invoke("save_card", { cardJson: serializeCard(card) });
}

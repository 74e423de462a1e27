// The program's window as assistive technology meets it: the page steps set the scene and check
// the DOM's side; the C++ half (tests/page_e2e/a11y_flows.cpp) reads and acts through the
// accessibility bus.
import type { PlayerCustomField } from "../../src/records/records.gen";
import type { TestId } from "../../src/testIds";
import { makeCard, openPlay } from "../cards";
import { $, $$, call, click, query, waitFor } from "../driver";

/** Whether the element with test id `id` is there (in the document or an open shadow root). */
export const shown = async ({ id }: { id: TestId }) => query(id) !== null;

/** Once the dialog `id` is gone: true. */
export const closed = ({ id }: { id: TestId }) => waitFor(`${id} closed`, () => !query(id));

/** The stored cards' names. */
export const cardNames = async () => (await call("list_cards")).map((c) => c.cardName);

/** Selects card `name` on the card list and asks to delete it. */
export async function askDelete({ name }: { name: string }) {
  const row = await waitFor("the card", () => $$("card-item").find((i) => $("card-name", i).textContent === name));
  await click(row);
  await waitFor("its details", () => query("card-details")?.dataset.cardId === row.dataset.cardId);
  await click("card-delete", $("card-details"));
  return true;
}

/** A card with `fields` (player fields), an intro page of `intro` and the stylesheet `css`, opened in play. */
export async function playCard({ name, fields = [], intro = "", css = "" }: { name: string; fields?: PlayerCustomField[]; intro?: string; css?: string }) {
  const id = await makeCard(name, { playerCustomFields: fields, customUi: { detailedIntroHtml: intro, customCss: css, customJs: "" } });
  await openPlay(id);
  return true;
}

/** Once the chat shows `count` messages: their count, and whether a pending game's dialog is still up. */
export async function chatShows({ count }: { count: number }) {
  await waitFor(`${count} messages`, () => $$("chat-message").length === count);
  return [$$("chat-message").length, !!query("player-form") || !!query("intro-overlay")];
}

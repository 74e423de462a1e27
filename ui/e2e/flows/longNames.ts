// A card named with 100,000 characters: the list, the details, the delete dialog and the play
// view's heading show a bounded part of it; the details offer the whole name; the list lays out
// in the time of a list of short names.
import { $, $$, call, click, el, query, waitFor } from "../driver";

const LONG = "雾港Lighthouse".repeat(9_000).slice(0, 100_000);
let longCard = "";

/** Twenty short-named cards and the long-named one, made last (listed first). */
export async function cards() {
  for (let i = 0; i < 20; i++) await call("create_card", { name: `短名 ${i}` });
  longCard = JSON.parse(await call("create_card", { name: LONG })).cardId;
  return [...LONG].length;
}

const items = () => $$("card-item").length;
const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));

/** Route entry to the last row laid out, the median of five, in ms. */
export async function listMs() {
  const runs: number[] = [];
  for (let i = 0; i < 5; i++) {
    location.hash = "#/settings";
    await waitFor("the list gone", () => items() === 0);
    await frame();
    const t = performance.now();
    location.hash = "#/cards";
    await waitFor("the list", () => items() === 21);
    $$("card-item").at(-1)!.getBoundingClientRect();
    runs.push(performance.now() - t);
  }
  return Math.round(runs.sort((a, b) => a - b)[2]!);
}

/** The long card's row and details: the lengths shown, the tooltip's, the whole name behind the disclosure, and whether anything reaches past the window. */
export async function listShown() {
  // The page was reloaded since the card was made: found again by its name.
  const row = await waitFor("the row", () => $$("card-item").find((r) => r.querySelector("[data-testid=card-name]")?.textContent?.startsWith("雾港Light")));
  longCard = row.dataset.cardId!;
  await click(row);
  await waitFor("its details", () => query("card-details")?.dataset.cardId === longCard);
  const name = row.querySelector<HTMLElement>("[data-testid=card-name]")!;
  const full = await el("card-full-name");
  const closedHeight = full.getBoundingClientRect().height;
  full.querySelector("summary")!.click();
  const whole = (await waitFor("the whole name", () => full.querySelector("bdi"))).textContent;
  const fits = document.documentElement.scrollWidth <= innerWidth;
  return {
    row: [...(name.textContent ?? "")].length,
    tip: [...(name.title ?? "")].length,
    heading: [...($("card-details-name").textContent ?? "")].length,
    whole: whole === LONG,
    closedHeight: Math.round(closedHeight) < 60,
    fits,
  };
}

/** The delete dialog's text length, cancelled. */
export async function deleteDialog() {
  await click("card-delete");
  const d = await el("delete-card-dialog");
  const message = await waitFor("the dialog's message", () => $("dialog-message", d).textContent);
  const length = [...message].length;
  await click("dialog-cancel", d);
  return length < 200;
}

/** The play view's heading: its length and its tooltip's. */
export async function playHeading() {
  location.hash = "#/play/" + encodeURIComponent(longCard);
  const title = await waitFor("the heading", () => query("play-view")?.dataset.cardId === longCard && query("play-title"));
  const bdi = title.querySelector("bdi") ?? title;
  return [[...(title.textContent ?? "")].length < 200, [...(bdi.getAttribute("title") ?? "")].length];
}

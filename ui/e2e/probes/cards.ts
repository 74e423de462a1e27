// Benchmark probes of the card list: route entry to the last row laid out.
import { $, texts, frame, waitFor, whenDom } from "../driver";
import { median, plainRowsMs } from "./common";

const items = () => document.querySelectorAll('[data-testid="card-item"]').length;
const layOutLastRow = () => $("card-list").lastElementChild?.getBoundingClientRect();

/** Resolves once the card list shows `count` rows and its last row is laid out (no polling). */
export async function listShown({ count }: { count: number }) {
  await whenDom(() => items() >= count);
  layOutLastRow();
  return { rows: items() };
}

// Five entries into the card list from the settings screen; each from the route change to the
// last of `count` rows laid out. `between` runs after each entry.
async function entries(count: number, between: () => void = () => {}) {
  await waitFor("the first list", () => items() === count, 60000);
  const runs: number[] = [];
  for (let i = 0; i < 5; i++) {
    location.hash = "#/settings";
    await whenDom(() => items() === 0);
    await frame();
    const t = performance.now();
    location.hash = "#/cards";
    await whenDom(() => items() === count);
    layOutLastRow();
    runs.push(performance.now() - t);
    between();
  }
  return runs;
}

/** The list of 2,000 cards against the same names as plain rows: `ms`, `baseline_ms`. */
export async function list2000() {
  const baselines: number[] = [];
  await waitFor("the first list", () => items() === 2000, 60000);
  const names = texts("card-name");
  const runs = await entries(2000, () => baselines.push(plainRowsMs(names)));
  return { ms: median(runs), baseline_ms: median(baselines) };
}

/** The median entry into a list of 200 cards: `ms`. */
export async function list200() {
  return { ms: median(await entries(200)) };
}

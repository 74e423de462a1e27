// Steps that several groups share: the boot, the first-run notice, settings planted behind the
// page's back.
import type { GlobalSettings, RpCard } from "../../src/records/records.gen";
import type { TestId } from "../../src/testIds";
import { $$, activeElement, call, centreOf, click, el, sleep, waitFor } from "../driver";

/** Waits for the page to have rendered after its boot calls; resolves with `data-ready`. */
export const booted = () => waitFor("boot", () => document.documentElement.dataset.ready);

/** Lets `ms` pass: an observation window for what must not happen meanwhile. */
export const wait = ({ ms }: { ms: number }) => sleep(ms);

/**
 * The centre of the `index`th element with test id `id` (the first by default), once there is one,
 * for a real click; scrolled into view first when `scroll` says where ("center", "nearest").
 */
export async function centreOfId({ id, index = 0, scroll }: { id: TestId; index?: number; scroll?: ScrollLogicalPosition }) {
  const e = await waitFor(`${id} #${index}`, () => $$(id)[index]);
  if (scroll) e.scrollIntoView({ block: scroll });
  return centreOf(e);
}

/** Once the window is `width` × `height` (CSS pixels): its size. */
export async function windowIs({ width, height }: { width: number; height: number }) {
  await waitFor("the resize", () => innerWidth === width && innerHeight === height);
  return { width: innerWidth, height: innerHeight };
}

/** The test id of the focused element (inside open shadow roots too). */
export const focusedId = async () => (activeElement() as HTMLElement | null)?.dataset?.testid ?? null;

/** Dismisses the first-run notice of a fresh run. */
export async function dismissWelcome() {
  await click("welcome-start");
  await el("card-list-view");
}

/** Creates a card through the command, behind the page's back: its id. */
export async function createCard({ name }: { name: string }) {
  const card: RpCard = JSON.parse(await call("create_card", { name }));
  return card.cardId;
}

/**
 * Writes the stored settings with `patch` over them, behind the page's back: the caller reloads,
 * so that the page boots with them (the page writes its own whole copy with every change).
 */
export async function plantSettings(patch: Partial<GlobalSettings>) {
  const st = await call("get_settings");
  await call("update_settings", { settingsJson: JSON.stringify({ ...st, ...patch }) });
}

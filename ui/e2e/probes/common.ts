// What every benchmark probe shares: the boot, medians, and the plain-rows baseline of a list.
// A probe is a step that resolves to an object of figures (milliseconds unless named otherwise).
import { waitFor } from "../driver";

/** Waits (up to a minute: a cold start on a loaded machine) for the page's first render after its boot calls. */
export const booted = () => waitFor("boot", () => document.documentElement.dataset.ready, 60000);

/** The median of `values` (the upper one of an even count); undefined when empty. */
export const median = (values: readonly number[]) => [...values].sort((a, b) => a - b)[values.length >> 1];

/** The 95th percentile of `values` (nearest rank, rounding down). */
export const p95 = (values: readonly number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)];

/**
 * The baseline of a list: the milliseconds that putting `names` into a fresh <ul> as plain rows
 * takes, in one assignment and one layout read.
 */
export function plainRowsMs(names: readonly string[]): number {
  const host = document.createElement("ul");
  document.body.append(host);
  const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
  const html = names.map((n) => "<li>" + esc(n) + "</li>").join("");
  const t = performance.now();
  host.innerHTML = html;
  host.lastElementChild?.getBoundingClientRect();
  const ms = performance.now() - t;
  host.remove();
  return ms;
}

/** Frame intervals (ms), collected into `out` until stop() is called. */
export function frameIntervals(): { out: number[]; stop: () => void } {
  const out: number[] = [];
  let last = 0,
    on = true;
  const tick = (t: number) => {
    if (!on) return;
    if (last) out.push(t - last);
    last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return { out, stop: () => (on = false) };
}

// The driver every page step uses: elements by test id (in the document and in every open shadow
// root the page attaches), waits, DOM events and the bridge. Waits poll every 20 ms and give up
// after 15 s: a safety net for hangs, never a measure of speed.
import type { ArgsOf, CommandName, Replies } from "../src/bridge/commands";
import type { COMMAND_TABLE } from "../src/bridge/commands.gen";
import { TEST_IDS, type TestId } from "../src/testIds";

const known: ReadonlySet<string> = new Set(TEST_IDS);

// The open shadow roots attached since the document started, in the order attached. Closed roots
// stay out of reach, as they do for a person's assistive tools.
const shadowRoots: ShadowRoot[] = [];

/** Records every open shadow root from now on; call once, at document start. */
export function watchShadowRoots(): void {
  const attach = Element.prototype.attachShadow;
  Element.prototype.attachShadow = function (this: Element, init: ShadowRootInit): ShadowRoot {
    const root = attach.call(this, init);
    if (init.mode === "open") shadowRoots.push(root);
    return root;
  };
}

/** Where a search looks: the document, an element's subtree, or a shadow root. */
export type Scope = Document | Element | ShadowRoot;

// Whether `node` is in `scope`'s subtree, counting the subtrees of shadow roots under it.
function within(scope: Scope, node: Node): boolean {
  for (let n: Node = node; ;) {
    if (scope.contains(n)) return true;
    const top = n.getRootNode();
    if (!(top instanceof ShadowRoot)) return false;
    n = top.host;
  }
}

function selector(id: TestId): string {
  // An id from JSON (a C++ flow's argument) is checked here; one written in a step, by the typecheck.
  if (!known.has(id)) throw new Error(`"${id}" is not in the test-id table (ui/src/testIds.ts)`);
  return `[data-testid="${id}"]`;
}

/** The open shadow roots inside `scope` whose host is in the page, in the order attached. */
export const rootsIn = (scope: Scope = document) => shadowRoots.filter((r) => r !== scope && r.host.isConnected && within(scope, r.host));

/** The first element with test id `id` in `scope` (the light tree first, then open shadow roots), or null. */
export function query<E extends HTMLElement = HTMLElement>(id: TestId, scope: Scope = document): E | null {
  const s = selector(id);
  const found = scope.querySelector<E>(s);
  if (found || shadowRoots.length === 0) return found;
  for (const root of rootsIn(scope)) {
    const e = root.querySelector<E>(s);
    if (e) return e;
  }
  return null;
}

/** The element with test id `id` in `scope`; throws when there is none. */
export function $<E extends HTMLElement = HTMLElement>(id: TestId, scope: Scope = document): E {
  const e = query<E>(id, scope);
  if (!e) throw new Error(`no element "${id}"`);
  return e;
}

/** Every element with test id `id` in `scope`: the light tree's in document order, then each open shadow root's. */
export function $$<E extends HTMLElement = HTMLElement>(id: TestId, scope: Scope = document): E[] {
  const s = selector(id);
  const found = [...scope.querySelectorAll<E>(s)];
  for (const root of shadowRoots.length ? rootsIn(scope) : []) found.push(...root.querySelectorAll<E>(s));
  return found;
}

/** The text of every element with test id `id`. */
export const texts = (id: TestId, scope?: Scope): string[] => $$(id, scope).map((e) => e.textContent ?? "");

/** The focused element, looking through open shadow roots to the innermost one. */
export function activeElement(): Element | null {
  let e = document.activeElement;
  while (e?.shadowRoot?.activeElement) e = e.shadowRoot.activeElement;
  return e;
}

export const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
/** Resolves after the next frame has been drawn. */
export const frame = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

type Truthy<T> = Exclude<T, null | undefined | false | 0 | "">;

/** Polls `fn` until it gives a truthy value, which it resolves with; an error in `fn` counts as "not yet". */
export async function waitFor<T>(what: string, fn: () => T, ms = 15000): Promise<Truthy<T>> {
  const end = performance.now() + ms;
  for (;;) {
    let v: T | undefined;
    try {
      v = fn();
    } catch {
      v = undefined;
    }
    if (v) return v as Truthy<T>;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}

/** waitFor for a condition that needs a call: awaits `fn`, whose errors end the wait. */
export async function until<T>(what: string, fn: () => Promise<T>, ms = 15000): Promise<Truthy<T>> {
  const end = performance.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v as Truthy<T>;
    if (performance.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(20);
  }
}

/** The element with test id `id` in `scope`, once there is one. */
export const el = <E extends HTMLElement = HTMLElement>(id: TestId, scope?: Scope) => waitFor(id, () => query<E>(id, scope));

/**
 * Resolves once layout has settled around `e`: its box, its scroll position and its content's size
 * stay the same over `frames` frames in a row.
 */
export async function steady(what: string, e: Element, frames = 5, ms = 15000): Promise<void> {
  const end = performance.now() + ms;
  const state = () => {
    const r = e.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height, e.scrollTop, e.scrollLeft, e.scrollWidth, e.scrollHeight].join();
  };
  for (let last = state(), same = 0; same < frames;) {
    if (performance.now() > end) throw new Error("timed out waiting for " + what + " to settle");
    await frame();
    const now = state();
    same = now === last ? same + 1 : 0;
    last = now;
  }
}

/** Resolves once `e` is closed: out of the document or no longer rendered. */
export const closed = (what: string, e: Element) => waitFor(what, () => !e.isConnected || e.getClientRects().length === 0);

/** Resolves as soon as a DOM change makes `fn()` true (no polling: for measurements). */
export function whenDom(fn: () => unknown): Promise<void> {
  if (fn()) return Promise.resolve();
  return new Promise((resolve) => {
    const o = new MutationObserver(() => {
      if (fn()) {
        o.disconnect();
        resolve();
      }
    });
    o.observe(document, { childList: true, subtree: true, characterData: true, attributes: true });
  });
}

type Target<E> = TestId | E;
const resolve = async <E extends HTMLElement>(target: Target<E>, scope?: Scope): Promise<E> => (typeof target === "string" ? el<E>(target, scope) : target);

/** Clicks the element (once it is there) with a synthetic click, then lets a frame pass. */
export async function click<E extends HTMLElement = HTMLElement>(target: Target<E>, scope?: Scope): Promise<E> {
  const e = await resolve(target, scope);
  e.click();
  await frame();
  return e;
}

type Field = HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;
const isField = (e: Element): e is Field => e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement || e instanceof HTMLSelectElement;

/** Sets a field's value (once the field is there) and sends "input" and "change", then lets a frame pass. */
export async function fill(target: Target<HTMLElement>, value: string, scope?: Scope): Promise<Field> {
  const e = await resolve(target, scope);
  if (!isField(e)) throw new Error(`${e.dataset.testid ?? e.tagName} is not a field`);
  e.value = value;
  e.dispatchEvent(new Event("input", { bubbles: true }));
  e.dispatchEvent(new Event("change", { bubbles: true }));
  await frame();
  return e;
}

/** The centre of an element's box in the viewport's CSS pixels: where a real click lands. */
export function centreOf(e: Element): { x: number; y: number } {
  const r = e.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
}

/** Posts one call to the shell's bridge as it is and parses the reply's JSON once. */
export async function post(cmd: string, args: unknown = {}): Promise<unknown> {
  const bridge = window.__VELMORA_BRIDGE__;
  if (!bridge) throw new Error("the desktop shell's bridge is missing");
  return JSON.parse(await bridge.post(cmd, args));
}

type Table = typeof COMMAND_TABLE;
/** A command's reply as the bridge gives it: a text reply stays text (JSON the caller parses). */
export type RawReply<C extends CommandName> = Table[C]["reply"] extends "text" ? string : Replies[C];

/** One command, straight through the bridge (not the page's client): the reply as the back end sent it. */
export function call<C extends CommandName>(cmd: C, ...args: Table[C]["args"] extends readonly [] ? [] : [ArgsOf<C>]): Promise<RawReply<C>> {
  return post(cmd, args[0] ?? {}) as Promise<RawReply<C>>;
}

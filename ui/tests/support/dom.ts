// Helpers for component tests under jsdom.
import { render, type ComponentChild } from "preact";
import { act } from "preact/test-utils";
import { dialogRoot } from "../../src/components/dialogLayer";
import { balancedBidi, isolate } from "../../src/format";

/** jsdom has <dialog> without showModal/close: open and close by the attribute. */
export function stubDialogs(): void {
  const proto = HTMLDialogElement.prototype as HTMLDialogElement & { showModal(): void; close(): void };
  proto.showModal = function (this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  proto.close = function (this: HTMLDialogElement) {
    this.removeAttribute("open");
  };
}

/** Where the program's dialogs are: the dialog layer's shadow root. */
export const dialogs = (): ShadowRoot => dialogRoot();

export async function mount(node: ComponentChild): Promise<HTMLElement> {
  const root = document.createElement("div");
  document.body.append(root);
  await act(() => {
    render(node, root);
  });
  return root;
}

export async function unmount(root: HTMLElement): Promise<void> {
  await act(() => {
    render(null, root);
  });
  root.remove();
}

/** Lets pending promises and the renders they cause settle. */
export async function settle(rounds = 5): Promise<void> {
  for (let i = 0; i < rounds; i++) await act(async () => await new Promise((r) => setTimeout(r, 0)));
}

/** The first element matching `selector` in `root` or in any open shadow root under it. */
export function deepQuery<E extends Element = HTMLElement>(root: ParentNode, selector: string): E | null {
  const found = root.querySelector<E>(selector);
  if (found) return found;
  for (const host of root.querySelectorAll("*")) {
    const inner = host.shadowRoot ? deepQuery<E>(host.shadowRoot, selector) : null;
    if (inner) return inner;
  }
  return null;
}

/** Every element of `root` that `selector` matches, open shadow roots included, in document order. */
export function deepQueryAll<E extends Element = HTMLElement>(root: ParentNode, selector: string): E[] {
  const found: E[] = [];
  for (const e of root.querySelectorAll("*")) {
    if (e.matches(selector)) found.push(e as E);
    if (e.shadowRoot) found.push(...deepQueryAll<E>(e.shadowRoot, selector));
  }
  return found;
}

export const byTestId = <E extends Element = HTMLElement>(root: ParentNode, id: string): E => {
  const el = root.querySelector<E>(`[data-testid="${id}"]`);
  if (!el) throw new Error(`no element with data-testid "${id}"`);
  return el;
};

export const allByTestId = <E extends Element = HTMLElement>(root: ParentNode, id: string): E[] =>
  Array.from(root.querySelectorAll<E>(`[data-testid="${id}"]`));

/** Types `value` into an input or text area as the user would: the value, then an input event. */
export async function typeInto(el: HTMLInputElement | HTMLTextAreaElement, value: string): Promise<void> {
  await act(() => {
    el.value = value;
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export async function click(el: Element): Promise<void> {
  await act(() => {
    (el as HTMLElement).click();
  });
}

/** A user's text that, shown unisolated, reverses what follows it: it opens a right-to-left
 * override and tries to close an isolate around it first. */
export const REVERSING = "\u2069\u202e雾港";

/**
 * Where the user's `text` shows under `roots` (as text, or in a label read aloud or shown as a
 * tip): `isolated` places hold it balanced, alone in a <bdi> or wrapped as an isolate (format.ts);
 * `bare` ones describe the others. Open shadow roots under `roots` are looked into.
 */
export function isolation(text: string, ...roots: Node[]): { isolated: number; bare: string[] } {
  const balanced = balancedBidi(text);
  const out = { isolated: 0, bare: [] as string[] };
  const check = (where: string, value: string, inBdi: boolean) => {
    if (value.includes(isolate(text)) || (inBdi && value.trim() === balanced)) out.isolated++;
    else if (value.includes(text) || value.includes(balanced)) out.bare.push(`${where}: ${JSON.stringify(value)}`);
  };
  for (const root of roots) {
    const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      if (n instanceof Text) {
        const bdi = n.parentElement?.closest("bdi");
        check(`text of <${n.parentElement?.localName}>`, n.data, !!bdi && bdi.textContent!.trim() === n.data.trim());
      } else if (n instanceof Element) {
        for (const attr of ["aria-label", "alt", "title", "placeholder"]) {
          const v = n.getAttribute(attr);
          if (v !== null) check(`${attr} of <${n.localName}>`, v, false);
        }
        if (n.shadowRoot) {
          const inner = isolation(text, n.shadowRoot);
          out.isolated += inner.isolated;
          out.bare.push(...inner.bare);
        }
      }
    }
  }
  return out;
}

// Helpers for component tests under jsdom.
import { render, type ComponentChild } from "preact";
import { act } from "preact/test-utils";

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

// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { Modal } from "../../src/components/Modal";
import { dialogRoot } from "../../src/components/dialogLayer";
import { dialogs, mount, stubDialogs, unmount } from "../support/dom";

stubDialogs();

function addStyle(text: string, attrs: Record<string, string>): HTMLStyleElement {
  const el = document.createElement("style");
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  el.textContent = text;
  document.head.append(el);
  return el;
}

describe("the dialog layer", () => {
  it("holds every modal in a shadow root beside <body>, with its test ids, and drops it on close", async () => {
    const root = await mount(
      <Modal title="删除" onCancel={() => undefined} testId="confirm-dialog">
        <button type="button" data-testid="dialog-cancel">
          取消
        </button>
      </Modal>,
    );
    const host = dialogRoot().host;
    expect(host.parentElement).toBe(document.documentElement);
    expect(document.querySelector('[data-testid="confirm-dialog"]')).toBeNull();
    const dialog = dialogs().querySelector<HTMLDialogElement>('[data-testid="confirm-dialog"]')!;
    expect(dialog.open).toBe(true);
    expect(dialogs().querySelector('[data-testid="dialog-cancel"]')!.textContent).toBe("取消");
    await unmount(root);
    expect(dialogs().querySelector('[data-testid="confirm-dialog"]')).toBeNull();
  });

  // The engine leaves a modal dialog under a `display: contents` box out of the accessibility tree.
  it("keeps every box between the layer's shadow root and a dialog an ordinary box", async () => {
    const root = await mount(
      <Modal title="x" onCancel={() => undefined} testId="confirm-dialog">
        <p />
      </Modal>,
    );
    const displays: string[] = [];
    for (let e = dialogs().querySelector("dialog")!.parentElement; e; e = e.parentElement) displays.push(getComputedStyle(e).display);
    expect(displays).toEqual(["block", "block"]);
    await unmount(root);
  });

  // content-visibility and zoom are pinned beside it; jsdom's style object knows neither.
  it("pins the root element's display, which would hide the top layer", () => {
    dialogRoot();
    const style = document.documentElement.style;
    expect([style.getPropertyValue("display"), style.getPropertyPriority("display")]).toEqual(["block", "important"]);
  });

  it("copies the program's own stylesheets, never a card's, and resets the host before anything else", async () => {
    addStyle(":root { --accent: red; } .button { font-size: 1rem; }", { "data-vite-dev-id": "/src/styles.css" });
    addStyle("dialog button { display: none !important; }", { id: "card-custom-style" });
    const root = await mount(
      <Modal title="x" onCancel={() => undefined}>
        <p />
      </Modal>,
    );
    const text = dialogs().querySelector("style")!.textContent!;
    expect(text.indexOf(":host {\n  all: initial !important;")).toBe(0);
    expect(text).toMatch(/\.dialog-layer \{\s*--v[0-9a-z]+-accent: red;/);
    expect(text).toMatch(/font-size: calc\(1 \* var\(--v[0-9a-z]+-rem\)\)/);
    expect(text).not.toContain("dialog button");
    await unmount(root);
  });
});

import { describe, expect, it } from "vitest";
import { layerCss } from "../../src/components/layerCss";

describe("the dialog layer's copy of a stylesheet", () => {
  it.each([
    [":root { --bg: #fff; color: var(--bg); }", ".dialog-layer { --p-bg: #fff; color: var(--p-bg); }"],
    ["@media (prefers-color-scheme: dark) { :root { --bg: #000; } }", "@media (prefers-color-scheme: dark) { .dialog-layer { --p-bg: #000; } }"],
    [".a { font-size: 1.5rem; margin: -1rem .5rem; }", ".a { font-size: calc(1.5 * var(--p-rem)); margin: calc(-1 * var(--p-rem)) calc(.5 * var(--p-rem)); }"],
    [".b { width: calc(100% - 2rem); }", ".b { width: calc(100% - calc(2 * var(--p-rem))); }"],
    [".c { background: var(--chat-bg, var(--bg)); }", ".c { background: var(--p-chat-bg, var(--p-bg)); }"],
    ['.m-1rem, .x--y { content: "--"; margin: 2em; }', '.m-1rem, .x--y { content: "--"; margin: 2em; }'],
    ["html, body { margin: 0; } :focus-visible { outline: 0; }", "html, body { margin: 0; } :focus-visible { outline: 0; }"],
  ])("%s", (css, copy) => {
    expect(layerCss(css, "p-")).toBe(copy);
  });
});

describe("a shield's copy, which lets a card theme's properties through", () => {
  it("renames the program's custom properties and keeps those starting with the kept prefix", () => {
    expect(layerCss(".c { background: var(--chat-bg, var(--bg)); --chat-x: 1; --text: 2; }", "p-", "chat-")).toBe(
      ".c { background: var(--chat-bg, var(--p-bg)); --chat-x: 1; --p-text: 2; }",
    );
  });
});

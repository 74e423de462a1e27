import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { detectTheme, THEME_IDS, THEMES } from "../../src/creator/themes";

const PROPERTIES = ["bg", "surface", "bubble-user", "bubble-ai", "text", "text-secondary", "accent", "border", "radius", "font"];
const CLASSES = ["chat-container", "chat-header", "chat-bubble-user", "chat-bubble-ai", "chat-input-area", "chat-input", "chat-send-btn"];

describe("themes", () => {
  it.each(THEME_IDS)("%s sets the ten properties on :root and styles the seven classes", (id) => {
    const css = THEMES[id];
    const root = /:root \{([^}]*)\}/.exec(css)![1]!;
    for (const p of PROPERTIES) expect(root).toMatch(new RegExp(`--chat-${p}: [^;]+;`));
    for (const c of CLASSES) expect(css).toMatch(new RegExp(`\\.${c} \\{`));
  });

  it.each(THEME_IDS)("%s is recognised with blank lines around it", (id) => {
    expect(detectTheme(`\n\n  ${THEMES[id]}\n\t\n`)).toBe(id);
  });

  it.each<[string, string]>([
    ["one changed character", THEMES.warm.replace("#e07a5f", "#e07a5e")],
    ["the empty text", ""],
    ["an inner blank added", THEMES.ink.replace(":root {", ":root  {")],
  ])("%s is the author's own", (_, css) => {
    expect(detectTheme(css)).toBe("custom");
  });

  // Saved cards name a preset by its exact text: a changed text turns them into "custom".
  it("keep their texts byte for byte", () => {
    const digests = Object.fromEntries(THEME_IDS.map((id) => [id, createHash("sha256").update(THEMES[id]).digest("hex").slice(0, 16)]));
    expect(digests).toMatchInlineSnapshot(`
      {
        "cyberpunk": "7c91fab0ecd76694",
        "default": "0376a4362010fda7",
        "ink": "4c4dc1474a024dbb",
        "retro": "a15acaecef4f59f0",
        "warm": "ffdca90c6c5a2db0",
      }
    `);
  });
});

// The program's own stylesheets, and their text as a shadow root of the program holds it
// (layerCss.ts): the dialog layer and the shielded parts of a view (shield.tsx) style their
// insides with these copies alone, so no rule of a card's stylesheet matches there.
import { layerCss } from "./layerCss";

/** The program's own stylesheets: those the page's build links, and those its dev server injects. */
export function programSheets(): CSSStyleSheet[] {
  const base = new URL("/", location.href).href;
  const owners = document.querySelectorAll<HTMLLinkElement | HTMLStyleElement>('link[rel~="stylesheet"], style[data-vite-dev-id]');
  return [...owners].flatMap((node) => {
    const sheet = node.sheet;
    const ours = node instanceof HTMLStyleElement || node.href.startsWith(base);
    return sheet && ours ? [sheet] : [];
  });
}

const copies = new Map<string, WeakMap<CSSStyleSheet, string>>();

/** The copy of `sheet` for a shadow root (layerCss's `prefix` and `keep`), made once per sheet. */
export function copyOf(sheet: CSSStyleSheet, prefix: string, keep?: string): string {
  const key = `${prefix} ${keep ?? ""}`;
  let made = copies.get(key);
  if (!made) copies.set(key, (made = new WeakMap()));
  let text = made.get(sheet);
  if (text === undefined) {
    text = layerCss([...sheet.cssRules].map((r) => r.cssText).join("\n"), prefix, keep);
    made.set(sheet, text);
  }
  return text;
}

/** A prefix for custom property names, drawn at random: a card cannot know it in advance. */
export function randomPrefix(): string {
  const random = crypto.getRandomValues(new Uint32Array(2));
  return `v${[...random].map((n) => n.toString(36)).join("")}-`;
}

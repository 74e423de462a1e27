// The dialog layer: one open shadow root, on an element hung under the document's root element
// beside <body>, that every Modal renders into. While a card plays, its stylesheet is in force in
// the whole document (views/play/cardStyle.ts); no selector of a document's stylesheet matches
// inside a shadow root, so the card cannot restyle, hide, move or stand in for the program's
// dialogs. What would still cross into the layer, and what stops it:
// - the host element, which `:root > *` or `*` match: its own rule resets every property with
//   `all: initial !important`, and an important rule of a shadow root outranks every important
//   rule of the document; so nothing inherits from the document either;
// - the root element: `display: none`, `content-visibility: hidden` or `zoom` on <html> hide or
//   shrink all under it, top layer included; inline important declarations pin them, which no
//   stylesheet rule outranks;
// - `:root` rules, `rem` and custom properties: cut loose in the layer's copy of the program's
//   stylesheets (layerCss.ts).
// Dialogs open modal, in the top layer: above every element of the page whatever its z-index,
// untouched by an ancestor's opacity, filter or transform, with the rest of the page inert. The
// layer's container and each dialog's slot are ordinary boxes (of no size, under the host), never
// `display: contents`: the engine leaves a modal dialog under such a box out of the accessibility
// tree, and with it every dialog's title, text, fields and buttons.
import { LAYER_CLASS } from "./layerCss";
import { copyOf, programSheets, randomPrefix } from "./programStyles";

const HOST_TAG = "velmora-dialogs";

const HOST_CSS = `:host {
  all: initial !important;
  display: block !important;
  position: fixed !important;
  top: 0 !important;
  left: 0 !important;
  width: 0 !important;
  height: 0 !important;
  direction: ltr !important;
  unicode-bidi: isolate !important;
}
:host::before, :host::after { content: none !important; display: none !important; }
.${LAYER_CLASS},
.${LAYER_CLASS} > * { display: block; }
`;

interface Layer {
  shadow: ShadowRoot;
  container: HTMLElement;
  style: HTMLStyleElement;
  prefix: string;
  sheets: CSSStyleSheet[];
}

let layer: Layer | null = null;

/** Brings the layer's styles up to the program's stylesheets (a view loaded later adds its own). */
function syncStyles(l: Layer): void {
  const sheets = programSheets();
  if (sheets.length === l.sheets.length && sheets.every((s, i) => s === l.sheets[i])) return;
  l.sheets = sheets;
  l.style.textContent = HOST_CSS + sheets.map((s) => copyOf(s, l.prefix)).join("\n");
}

function install(): Layer {
  const root = document.documentElement;
  for (const [property, value] of [
    ["display", "block"],
    ["content-visibility", "visible"],
    ["zoom", "1"],
  ] as const)
    root.style.setProperty(property, value, "important");
  const host = document.createElement(HOST_TAG);
  const shadow = host.attachShadow({ mode: "open" });
  const style = document.createElement("style");
  const container = document.createElement("div");
  container.className = LAYER_CLASS;
  shadow.append(style, container);
  root.append(host);
  const prefix = randomPrefix();
  const l: Layer = { shadow, container, style, prefix, sheets: [] };
  style.textContent = HOST_CSS;
  return l;
}

/** The element of the layer that dialogs go into; the layer is made on first use. */
export function dialogLayer(): HTMLElement {
  layer ??= install();
  syncStyles(layer);
  return layer.container;
}

/** The layer's shadow root (made on first use): where the program's dialogs are found. */
export function dialogRoot(): ShadowRoot {
  dialogLayer();
  return layer!.shadow;
}

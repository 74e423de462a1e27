// A shield: a box of the page whose inside is an open shadow root that only the program styles.
// While a card plays, its stylesheet is in force in the whole document (views/play/cardStyle.ts);
// no selector of a document's stylesheet matches inside a shadow root, so the card can neither
// restyle, hide, move nor stand in for what a shield holds. What would still cross, and what stops
// it:
// - the host element itself, which the card's selectors match: the inside's `:host` rule resets
//   every property with `all: initial !important` and sets the kind's own, also important; an
//   important rule of a shadow root outranks every important rule of the document, and nothing
//   inherits from the document either;
// - the host's pseudo-elements (a fixed `::after` over the window): dropped by the same rule;
// - the program's custom properties and `rem`: cut loose in the inside's copy of the program's
//   stylesheets (layerCss.ts); only a card theme's `--chat-` properties pass, on purpose;
// - the boxes around the host: the page's frame is held by pageGuard.ts, and a host inside a
//   card-styled box (a message's actions) is inside the box that clips the story's painting.
// Light children of the host (`light`) are the card's to style; a `<slot>` of the inside places
// them.
import { render, type ComponentChildren, type JSX } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { LAYER_CLASS } from "./layerCss";
import { copyOf, programSheets, randomPrefix } from "./programStyles";

/** What a shield's inside looks like: its host box's declarations, and rules for its inside. */
export interface ShieldKind {
  readonly css: string;
}

/** A kind whose host box has `host` (declarations, each made important) and whose inside has `inside`. */
export function shieldKind(host: Readonly<Record<string, string>>, inside = ""): ShieldKind {
  const pinned = Object.entries(host)
    .map(([p, v]) => `  ${p}: ${v} !important;`)
    .join("\n");
  return {
    css: `:host {
  all: initial !important;
  direction: ltr !important;
  unicode-bidi: isolate !important;
${pinned}
}
:host::before, :host::after, :host::marker { content: none !important; display: none !important; }
:host::first-line, :host::first-letter { all: unset !important; }
.${LAYER_CLASS} { background: none; }
${inside}`,
  };
}

// The names of the program's custom properties inside every shield; a card theme's pass as they are.
const PREFIX = randomPrefix();
const KEEP = "chat-";

const constructable =
  typeof CSSStyleSheet === "function" &&
  "replaceSync" in CSSStyleSheet.prototype &&
  typeof ShadowRoot !== "undefined" &&
  "adoptedStyleSheets" in ShadowRoot.prototype;

// The program's stylesheets as shields hold them: one sheet that every shield adopts.
let program: { sheets: CSSStyleSheet[]; text: string; sheet: CSSStyleSheet | null } = { sheets: [], text: "", sheet: null };
const kindSheets = new WeakMap<ShieldKind, CSSStyleSheet>();

function programCopy(): typeof program {
  const sheets = programSheets();
  if (program.sheet && sheets.length === program.sheets.length && sheets.every((s, i) => s === program.sheets[i])) return program;
  const text = sheets.map((s) => copyOf(s, PREFIX, KEEP)).join("\n");
  const sheet = program.sheet ?? (constructable ? new CSSStyleSheet() : null);
  sheet?.replaceSync(text);
  program = { sheets, text, sheet };
  return program;
}

function kindSheet(kind: ShieldKind): CSSStyleSheet {
  let sheet = kindSheets.get(kind);
  if (!sheet) {
    sheet = new CSSStyleSheet();
    sheet.replaceSync(kind.css);
    kindSheets.set(kind, sheet);
  }
  return sheet;
}

/** Gives `host` its inside: a shadow root with the styles of `kind`, and the element to render into. */
function attach(host: HTMLElement, kind: ShieldKind): HTMLElement {
  const shadow = host.attachShadow({ mode: "open" });
  const copy = programCopy();
  if (copy.sheet) {
    shadow.adoptedStyleSheets = [copy.sheet, kindSheet(kind)];
  } else {
    const style = document.createElement("style");
    style.textContent = copy.text + "\n" + kind.css;
    shadow.append(style);
  }
  const container = document.createElement("div");
  container.className = LAYER_CLASS;
  shadow.append(container);
  return container;
}

type HostTag = "div" | "span" | "section";

export interface ShieldProps {
  kind: ShieldKind;
  /** The host's element: a block or an inline box. */
  as?: HostTag;
  /** What the shield holds: rendered in its shadow root, as a render root of its own. */
  children: ComponentChildren;
  /** The card's to style: light children of the host, placed by the inside's slots. */
  light?: ComponentChildren;
  /** The host's slot in an enclosing shield. */
  slot?: string;
}

/**
 * A shielded box. Its inside is a separate render root: hooks and events work as anywhere, but
 * useId inside is unique only within the shield, and an error thrown there by a later update of
 * its own does not reach the page's error boundary.
 */
export function Shield({ kind, as = "div", children, light, slot }: ShieldProps) {
  const host = useRef<HTMLElement>(null);
  const inside = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    const container = (inside.current = attach(host.current!, kind));
    return () => render(null, container);
  }, []);
  useLayoutEffect(() => render(<>{children}</>, inside.current!));
  const Tag = as as unknown as (props: JSX.HTMLAttributes<HTMLElement>) => JSX.Element;
  return (
    <Tag ref={host} slot={slot}>
      {light}
    </Tag>
  );
}

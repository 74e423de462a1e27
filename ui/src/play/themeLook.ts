// What a card's stylesheet may say about the look of the play view's own parts: the view, its
// header, the input area, the message box and the send button, which a card addresses by the
// classes `chat-container`, `chat-header`, `chat-input-area`, `chat-input` and `chat-send-btn`.
// Those parts live where no card rule matches (views/play/PlayView.tsx); the view reads what the
// card's rules give to stand-in elements of those classes, and this module keeps of it only what
// changes a look: colours, borders, corners, spacing within bounds, type. Nothing here can place,
// size beyond the bounds, hide or cover a part, and a button or box whose text would not stand out
// from its background keeps the program's colours.

export const LOOK_PARTS = ["container", "header", "inputArea", "input", "send"] as const;
export type LookPart = (typeof LOOK_PARTS)[number];

/** The class a card's stylesheet addresses each part by. */
export const PART_CLASS: Readonly<Record<LookPart, string>> = {
  container: "chat-container",
  header: "chat-header",
  inputArea: "chat-input-area",
  input: "chat-input",
  send: "chat-send-btn",
};

/** Inline style declarations, property to value. */
export type Declarations = Record<string, string>;
export type Look = Readonly<Record<LookPart, Declarations>>;
export const NO_LOOK: Look = { container: {}, header: {}, inputArea: {}, input: {}, send: {} };

const sides = (pattern: string) => ["top", "right", "bottom", "left"].map((s) => pattern.replace("*", s));
const corners = ["top-left", "top-right", "bottom-right", "bottom-left"].map((c) => `border-${c}-radius`);
const border = (which: string[]) => which.flatMap((s) => [`border-${s}-width`, `border-${s}-style`, `border-${s}-color`]);
const SIDES = ["top", "right", "bottom", "left"];
const padding = sides("padding-*");
const type = ["font-family", "font-weight", "font-style", "letter-spacing", "text-transform", "text-shadow"];

/** The properties each part takes from the card. */
const TAKEN: Readonly<Record<LookPart, readonly string[]>> = {
  container: ["background-color", "background-image", "color", "font-family"],
  header: ["background-color", "background-image", "color", ...border(["bottom"]), ...padding, ...type],
  inputArea: ["background-color", "background-image", ...border(["top"]), ...padding, "row-gap", "column-gap"],
  input: ["background-color", "color", ...border(SIDES), ...corners, ...padding, "font-family"],
  send: ["background-color", "color", ...border(SIDES), ...corners, ...padding, ...type, "box-shadow"],
};

/** The least contrast of a readable part's text against its background: below the 3:1 asked of
 * controls, so that every preset theme passes ("warm" gives its send button 2.95:1), and far above
 * what a hidden label would have. */
export const MIN_CONTRAST = 2;

/** Parts whose text must stand out from their own background (else they keep the program's colours). */
const READ: ReadonlySet<LookPart> = new Set(["input", "send"]);

/** Bounds of lengths in CSS pixels, by the property's kind. */
function bounds(property: string): [number, number] | null {
  if (property.startsWith("padding")) return [0, 32];
  if (property.endsWith("gap")) return [0, 24];
  if (property.endsWith("-width")) return [0, 4];
  if (property.endsWith("-radius")) return [0, 64];
  if (property === "letter-spacing") return [-1, 4];
  return null;
}

const px = (value: string) => (/^-?\d+(\.\d+)?px$/.test(value) ? Number.parseFloat(value) : null);

interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

/** A computed colour ("rgb(…)" or "rgba(…)"), or null. */
export function parseColour(value: string): Rgba | null {
  const m = /^rgba?\(([^)]*)\)$/.exec(value.trim());
  if (!m) return null;
  const parts = m[1]!
    .split(/[\s,/]+/)
    .filter(Boolean)
    .map(Number);
  if (parts.length < 3 || parts.some((n) => !Number.isFinite(n))) return null;
  const [r, g, b, a = 1] = parts as [number, number, number, number?];
  return { r, g, b, a };
}

function luminance({ r, g, b }: Rgba): number {
  const channel = (c: number) => {
    c /= 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/** The contrast ratio of two opaque colours (1 to 21). */
export function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

/** Whether a computed box or text shadow stays close to its box: every length within 16 px. */
function nearShadow(value: string): boolean {
  if (value === "none") return true;
  const lengths = value.match(/-?\d+(\.\d+)?px/g) ?? [];
  return lengths.every((l) => Math.abs(Number.parseFloat(l)) <= 16);
}

/** A value the card gave for `property`, kept when harmless: bounded, or null when dropped. */
function kept(property: string, value: string): string | null {
  const range = bounds(property);
  if (range) {
    const n = px(value);
    if (n === null) return property === "letter-spacing" && value === "normal" ? value : null;
    return `${Math.min(range[1], Math.max(range[0], n))}px`;
  }
  if (property.endsWith("-shadow")) return nearShadow(value) ? value : null;
  if (property === "text-transform") return ["none", "uppercase", "lowercase", "capitalize"].includes(value) ? value : null;
  if (property.endsWith("-style")) return ["none", "solid", "dashed", "dotted", "double", "groove", "ridge", "inset", "outset"].includes(value) ? value : null;
  if (property === "background-image") return value === "none" || value.includes("gradient(") ? value : null;
  return value;
}

// Two sets of stand-in values: a property that two stand-ins carrying these as their weakest
// rules still show differently is one no stronger rule (the card's) declares.
const SENTINEL_VALUES: Readonly<Record<string, [string, string]>> = {
  color: ["rgb(1, 2, 3)", "rgb(4, 5, 6)"],
  length: ["1px", "2px"],
  "-style": ["solid", "dashed"],
  "font-family": ["velmora-probe-a", "velmora-probe-b"],
  "font-weight": ["100", "200"],
  "font-style": ["normal", "italic"],
  "text-transform": ["none", "lowercase"],
  "-shadow": ["rgb(1, 2, 3) 1px 1px 1px", "rgb(4, 5, 6) 2px 2px 2px"],
  "background-image": ["linear-gradient(rgb(1, 2, 3), rgb(1, 2, 3))", "linear-gradient(rgb(4, 5, 6), rgb(4, 5, 6))"],
};

function sentinel(property: string, which: 0 | 1): string {
  const kind = property.endsWith("color")
    ? "color"
    : property.endsWith("-style")
      ? "-style"
      : property.endsWith("-shadow")
        ? "-shadow"
        : bounds(property)
          ? "length"
          : property;
  return SENTINEL_VALUES[kind]![which];
}

/** The stand-ins' weakest rules: for the stand-in `which` of each part, every taken property. */
export function sentinelRules(selector: (part: LookPart, which: 0 | 1) => string): string {
  return LOOK_PARTS.flatMap((part) =>
    ([0, 1] as const).map((which) => `${selector(part, which)} { ${TAKEN[part].map((p) => `${p}: ${sentinel(p, which)};`).join(" ")} }`),
  ).join("\n");
}

/**
 * The look of `part`: each taken property that a rule of the card declares (the two stand-ins,
 * `a` and `b`, show the same value although their weakest rules differ), kept when harmless. A
 * control (the message box, the send button) takes the card's text and background colours only
 * together, both declared, opaque and at a contrast of at least MIN_CONTRAST; any other part takes
 * a text colour only when it is opaque, and at that contrast with a background declared with it.
 */
export function partLook(part: LookPart, a: (p: string) => string, b: (p: string) => string): Declarations {
  const out: Declarations = {};
  for (const property of TAKEN[part]) {
    const value = a(property);
    if (value !== b(property)) continue;
    const safe = kept(property, value);
    if (safe !== null) out[property] = safe;
  }
  const fg = parseColour(out["color"] ?? "");
  const bg = parseColour(out["background-color"] ?? "");
  if (READ.has(part)) {
    if (("color" in out || "background-color" in out) && (!fg || !bg || fg.a < 1 || bg.a < 1 || contrast(fg, bg) < MIN_CONTRAST)) {
      delete out["color"];
      delete out["background-color"];
    }
  } else if ("color" in out && (!fg || fg.a < 1 || (bg !== null && bg.a === 1 && contrast(fg, bg) < MIN_CONTRAST))) {
    delete out["color"];
  }
  return out;
}

/** Whether two looks declare the same. */
export function sameLook(a: Look, b: Look): boolean {
  return LOOK_PARTS.every((p) => {
    const x = Object.entries(a[p]);
    return x.length === Object.keys(b[p]).length && x.every(([k, v]) => b[p][k] === v);
  });
}

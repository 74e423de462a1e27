// The page's frame under a card's stylesheet. A card's rules are in force in the whole document
// while it plays (views/play/cardStyle.ts); the program's controls live in shadow roots
// (shield.tsx), where none of its selectors match, but the boxes around those roots (the root
// element, <body>, the mount point, the app's root box) and their pseudo-elements are still in
// its reach: hidden, shrunk, moved or made transparent they would take every control with them,
// and a fixed `body::after` would lie over all of them and take their clicks.
//
// A cascade layer declared before any other, under a name drawn at random per page load, holds
// those boxes: its `all: unset !important` and the frame's own declarations, also important,
// outrank every declaration of any later layer or of no layer, important or not, and animations;
// a card cannot add to the layer without its name. Their pseudo-elements are dropped outright.
//
// The same layer bounds each row of the story's log (a message, the way to older or newer ones):
// a row is the containing block of its fixed and absolute boxes, clips the painting and the hit
// area of all it holds, and is a stacking context of its own on layer 0, so no box of a row,
// whatever its layer, reaches over another row and the controls there (a message's "编辑").
// Inside a row the controls come last on the highest layer; the row's pseudo-elements are
// bounded below them. The clip reaches 7px past the row, for the shadows of a bubble: half the
// log's gap between rows. The log's own pseudo-elements are dropped: drawn after its rows, they
// would lie over every one.
import { randomPrefix } from "./programStyles";

export const GUARD_STYLE_ID = "velmora-frame-guard";

/** The guard's stylesheet, in the layer `name`. */
export function frameGuardCss(name: string): string {
  const frame = ["html", "body", "#app", ".app"];
  const pseudos = frame.flatMap((f) => ["::before", "::after", "::first-line", "::first-letter", "::marker"].map((p) => f + p));
  return `@layer ${name} {
${frame.join(", ")} { all: unset !important; }
html {
  display: block !important; min-height: 100% !important; color-scheme: light dark !important;
  font-family: var(--font) !important; font-size: var(--rem) !important; line-height: 1.55 !important;
  background: var(--bg) !important; color: var(--text) !important;
}
body { display: block !important; margin: 0 !important; min-height: 100% !important; }
#app { display: block !important; }
.app { display: flex !important; flex-direction: column !important; min-height: 100vh !important; }
${pseudos.join(", ")} { all: unset !important; content: none !important; display: none !important; }
.chat-log > li {
  contain: layout !important; clip-path: inset(-7px) !important; isolation: isolate !important;
  position: relative !important; z-index: 0 !important;
}
.chat-log > li::before, .chat-log > li::after { z-index: 0 !important; }
.chat-log::before, .chat-log::after { all: unset !important; content: none !important; display: none !important; }
}
`;
}

/** Puts the guard first in the document's head (once): its layer is then the first declared. */
export function installFrameGuard(): void {
  if (document.getElementById(GUARD_STYLE_ID)) return;
  const style = document.createElement("style");
  style.id = GUARD_STYLE_ID;
  style.textContent = frameGuardCss(randomPrefix().slice(0, -1));
  document.head.prepend(style);
}

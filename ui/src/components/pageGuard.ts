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

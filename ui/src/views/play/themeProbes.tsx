// Stand-ins of the play view's own parts for a card's stylesheet: the card addresses the view,
// its header, the input area, the message box and the send button by class, but those parts live
// in the view's shield, where its rules do not match. Two sets of stand-ins carry the classes in
// the document, never shown (their slot lies in a box that is not displayed), each with a weakest
// rule of its own for every property a part takes; what both show alike is what a rule of the
// card declares, and play/themeLook.ts keeps of it what changes only a look.
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { randomPrefix } from "../../components/programStyles";
import { LOOK_PARTS, NO_LOOK, PART_CLASS, partLook, sameLook, sentinelRules, type Look, type LookPart } from "../../play/themeLook";

/** The slot of the view's shield that takes the stand-ins. */
export const PROBE_SLOT = "theme-probes";

const SENTINEL_ID = "velmora-theme-probes";

// The stand-ins' weakest rules: a cascade layer declared before the card's stylesheet is put in,
// so that every rule of the card, in a layer or not, outranks them.
function installSentinels(): void {
  if (document.getElementById(SENTINEL_ID)) return;
  const style = document.createElement("style");
  style.id = SENTINEL_ID;
  style.textContent = `@layer ${randomPrefix().slice(0, -1)} {\n${sentinelRules((part, which) => `[data-sentinel="${part}-${which}"]`)}\n}`;
  const guard = document.head.firstElementChild;
  if (guard) guard.after(style);
  else document.head.prepend(style);
}

type Box = { current: HTMLDivElement | null };

function Probe({ which, box }: { which: 0 | 1; box: Box }) {
  const p = (part: LookPart) => ({ class: PART_CLASS[part], "data-sentinel": `${part}-${which}`, "data-part": part });
  return (
    <div ref={box} slot={PROBE_SLOT} aria-hidden="true" {...p("container")}>
      <header {...p("header")} />
      <form {...p("inputArea")}>
        <textarea tabIndex={-1} {...p("input")} />
        <button type="button" tabIndex={-1} {...p("send")} />
      </form>
    </div>
  );
}

export type Probes = readonly [Box, Box];

/** The stand-ins: light children of the view's shield. */
export function ThemeProbes({ probes }: { probes: Probes }) {
  return (
    <>
      <Probe which={0} box={probes[0]} />
      <Probe which={1} box={probes[1]} />
    </>
  );
}

function readLook(probes: Probes): Look {
  const find = (which: 0 | 1, part: LookPart) => {
    const box = probes[which].current;
    const el = part === "container" ? box : box?.querySelector(`[data-part="${part}"]`);
    return el ? getComputedStyle(el) : null;
  };
  const look: Record<string, Record<string, string>> = {};
  for (const part of LOOK_PARTS) {
    const a = find(0, part);
    const b = find(1, part);
    look[part] =
      a && b
        ? partLook(
            part,
            (p) => a.getPropertyValue(p),
            (p) => b.getPropertyValue(p),
          )
        : {};
  }
  return look as unknown as Look;
}

/**
 * The look the card's stylesheet `css` gives the view's parts, and the stand-ins to render; read
 * again whenever the stylesheet changes, once it is in force (call after useCardStyle).
 */
export function useThemeLook(css: string | null | undefined): [Look, Probes] {
  const [look, setLook] = useState<Look>(NO_LOOK);
  const a = useRef<HTMLDivElement>(null);
  const b = useRef<HTMLDivElement>(null);
  const probes = useRef<Probes>([a, b]).current;
  const last = useRef(look);
  const shown = a.current !== null;
  useLayoutEffect(installSentinels, []);
  useLayoutEffect(() => {
    const next = css && css.trim() !== "" && probes[0].current ? readLook(probes) : NO_LOOK;
    if (!sameLook(next, last.current)) setLook((last.current = next));
  }, [css, shown]);
  return [look, probes];
}

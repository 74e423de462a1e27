// Splitting a reply into the card's output modules. `splitReply` is the definition; the
// streaming `ReplySplitter` keeps state per reply and gives the same result for the text
// accumulated so far, however it arrived. Texts are cut only next to a marker's "【" or "】",
// never inside a surrogate pair.
import type { OutputModule } from "../records/records.gen";
import { endMarker, startMarker } from "./prompt";

export interface ParsedModule {
  moduleId: string;
  title: string;
  content: string;
}

export const NARRATIVE_ID = "narrative";
const NARRATIVE_TITLE = "叙事内容";

type ModuleRef = Pick<OutputModule, "moduleId" | "title">;

interface Marker {
  moduleId: string;
  title: string;
  start: string;
  end: string;
}

// Every marker begins with this character, so a marker can only begin where one stands.
const OPEN = "【";

interface Entry {
  moduleId: string;
  title: string;
  parts: string[];
}

/** Where a split stands: the modules closed so far, and either a search position or an open module. */
interface State {
  entries: Entry[];
  /** Outside a module: where the search for the next start marker resumes. */
  scan: number;
  /** The module being written and where its content starts. */
  open: { marker: Marker; from: number } | null;
}

function addPart(entries: Entry[], m: Marker, content: string): void {
  const e = entries.find((x) => x.moduleId === m.moduleId);
  if (e) e.parts.push(content);
  else entries.push({ moduleId: m.moduleId, title: m.title, parts: [content] });
}

const narrative = (text: string): ParsedModule[] => [{ moduleId: NARRATIVE_ID, title: NARRATIVE_TITLE, content: text }];

function modulesOf(entries: readonly Entry[], open?: { marker: Marker; content: string }): ParsedModule[] {
  const copy = entries.map((e) => ({ ...e, parts: [...e.parts] }));
  if (open) addPart(copy, open.marker, open.content);
  return copy.map((e) => ({ moduleId: e.moduleId, title: e.title, content: e.parts.join("\n") }));
}

/**
 * The modules of a whole reply. From each position the earliest start marker wins (the first
 * module in `modules` on a tie); its content runs to that module's next end marker or to the
 * end, and scanning resumes after the end marker. Text outside markers is dropped; a repeated
 * module joins its first entry with "\n". Without any start marker the reply is one
 * "narrative" module holding the whole text.
 */
export function splitReply(text: string, modules: readonly ModuleRef[]): ParsedModule[] {
  const s = new ReplySplitter(modules);
  s.push(text);
  return s.result();
}

/**
 * The streaming splitter. A push costs work in proportion to the delta and the marker lengths:
 * markers are looked for only in a window of the last few characters and the delta (a marker
 * cannot begin further back), never in the whole reply, which is touched only to cut a closed
 * module's content. Outside a module the search stops at a "【" that may still grow into a
 * start marker; everything after such a place is shorter than the longest marker, and `result`
 * settles that short tail as the whole text stands.
 */
export class ReplySplitter {
  readonly #markers: Marker[];
  readonly #longestStart: number;
  /** Characters before the end that a marker may still begin in. */
  readonly #keep: number;
  readonly #state: State = { entries: [], scan: 0, open: null };
  #text = "";
  #length = 0;
  /** The reply from `#windowStart` on. */
  #window = "";
  #windowStart = 0;

  constructor(modules: readonly ModuleRef[]) {
    this.#markers = modules.map((m) => ({ moduleId: m.moduleId, title: m.title, start: startMarker(m.title), end: endMarker(m.title) }));
    this.#longestStart = Math.max(0, ...this.#markers.map((m) => m.start.length));
    this.#keep = Math.max(0, ...this.#markers.map((m) => Math.max(m.start.length, m.end.length) - 1));
  }

  push(delta: string): void {
    if (delta === "") return;
    const before = this.#length;
    this.#text += delta;
    this.#length += delta.length;
    this.#window += delta;
    this.#advance(this.#state, before, false);
    // A later marker begins after the pending "【" (if any) and within the last #keep characters.
    const from = Math.max(this.#windowStart, this.#length - this.#keep);
    const keepFrom = this.#state.open ? from : Math.min(from, this.#state.scan);
    this.#window = this.#window.slice(keepFrom - this.#windowStart);
    this.#windowStart = keepFrom;
  }

  #indexOf(s: string, from: number): number {
    const at = this.#window.indexOf(s, from - this.#windowStart);
    return at < 0 ? -1 : at + this.#windowStart;
  }

  /** Runs the split on from `state`; unless `final`, it stops before a "【" that may still become a start marker. */
  #advance(state: State, before: number, final: boolean): void {
    for (;;) {
      if (state.open) {
        const { marker, from } = state.open;
        const at = this.#indexOf(marker.end, Math.max(from, before - marker.end.length + 1));
        if (at < 0) return;
        addPart(state.entries, marker, this.#text.slice(from, at));
        state.open = null;
        state.scan = before = at + marker.end.length;
        continue;
      }
      let at = this.#indexOf(OPEN, state.scan);
      let found: Marker | "pending" | undefined;
      for (; at >= 0; at = this.#indexOf(OPEN, at + 1)) {
        found = this.#startAt(at, final);
        if (found) break;
      }
      if (found === undefined || found === "pending") {
        state.scan = at < 0 ? this.#length : at;
        return;
      }
      state.open = { marker: found, from: at + found.start.length };
      before = state.open.from;
    }
  }

  /**
   * The start marker that begins at `at`: the first module, in list order, whose marker is there
   * in full, unless (when not `final`) an earlier module's marker may still complete there.
   */
  #startAt(at: number, final: boolean): Marker | "pending" | undefined {
    const w = this.#window;
    const i = at - this.#windowStart;
    const rest = this.#length - at;
    const tail = !final && rest < this.#longestStart ? w.slice(i) : null;
    for (const m of this.#markers) {
      if (w.startsWith(m.start, i)) return m;
      if (tail !== null && m.start.length > rest && m.start.startsWith(tail)) return "pending";
    }
    return undefined;
  }

  /** The one-shot result for the text so far. */
  result(): ParsedModule[] {
    let state = this.#state;
    if (!state.open && state.scan < this.#length) {
      state = { entries: state.entries.map((e) => ({ ...e, parts: [...e.parts] })), scan: state.scan, open: null };
      this.#advance(state, state.scan, true);
    }
    if (state.entries.length === 0 && !state.open) return narrative(this.#text);
    return modulesOf(state.entries, state.open ? { marker: state.open.marker, content: this.#text.slice(state.open.from) } : undefined);
  }

  /**
   * What to show while the reply streams: the modules settled so far, the one being written
   * without a trailing part that may still become its end marker, or (before any marker) the
   * narrative text without a trailing part that may still become a start marker.
   */
  display(): ParsedModule[] {
    const { entries, open, scan } = this.#state;
    const end = this.#length;
    if (open) {
      const held = this.#heldBack(open.from, [open.marker.end]);
      return modulesOf(entries, { marker: open.marker, content: this.#text.slice(open.from, end - held) });
    }
    if (entries.length > 0) return modulesOf(entries);
    const held = Math.max(
      end - Math.min(scan, end),
      this.#heldBack(
        0,
        this.#markers.map((m) => m.start),
      ),
    );
    return narrative(this.#text.slice(0, end - held));
  }

  /** Length of the longest tail (at or after `from`) that is a proper prefix of one of `markers`. */
  #heldBack(from: number, markers: readonly string[]): number {
    const longest = Math.max(0, ...markers.map((m) => m.length));
    const w = this.#window;
    for (let at = Math.max(from, this.#windowStart, this.#length - longest + 1); at < this.#length; at++) {
      const i = at - this.#windowStart;
      if (w[i] !== OPEN) continue;
      const tail = w.slice(i);
      if (markers.some((m) => m.length > tail.length && m.startsWith(tail))) return this.#length - at;
    }
    return 0;
  }
}

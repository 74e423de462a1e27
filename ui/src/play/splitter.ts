// Splitting a reply into the card's output modules. `splitReply` is the definition; the
// streaming `ReplySplitter` keeps state per reply and gives the same result for the text
// accumulated so far, however it arrived. Texts are cut only next to a marker's "【" or "】",
// never inside a surrogate pair.
import type { OutputModule } from "../records/card";
import { endMarker, startMarker } from "./prompt";

export interface ParsedModule {
  moduleId: string;
  title: string;
  content: string;
}

export const NARRATIVE_ID = "narrative";
export const NARRATIVE_TITLE = "叙事内容";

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
 * inside a module only the new text (and the marker's length before it) is searched for the end
 * marker; outside, the search resumes where it stopped. It stops at a "【" that may still grow
 * into a start marker; everything after such a place is shorter than the longest marker, and
 * `result` settles that short tail as the whole text stands.
 */
export class ReplySplitter {
  readonly #markers: Marker[];
  readonly #longest: number;
  readonly #state: State = { entries: [], scan: 0, open: null };
  #text = "";

  constructor(modules: readonly ModuleRef[]) {
    this.#markers = modules.map((m) => ({ moduleId: m.moduleId, title: m.title, start: startMarker(m.title), end: endMarker(m.title) }));
    this.#longest = Math.max(0, ...this.#markers.map((m) => m.start.length));
  }

  get text(): string {
    return this.#text;
  }

  push(delta: string): void {
    if (delta === "") return;
    const before = this.#text.length;
    this.#text += delta;
    this.#advance(this.#state, before, false);
  }

  /** Runs the split on from `state`; unless `final`, it stops before a "【" that may still become a start marker. */
  #advance(state: State, before: number, final: boolean): void {
    const text = this.#text;
    for (;;) {
      if (state.open) {
        const { marker, from } = state.open;
        const at = text.indexOf(marker.end, Math.max(from, before - marker.end.length + 1));
        if (at < 0) return;
        addPart(state.entries, marker, text.slice(from, at));
        state.open = null;
        state.scan = before = at + marker.end.length;
        continue;
      }
      let at = text.indexOf(OPEN, state.scan);
      let found: Marker | "pending" | undefined;
      for (; at >= 0; at = text.indexOf(OPEN, at + 1)) {
        found = this.#startAt(at, final);
        if (found) break;
      }
      if (found === undefined || found === "pending") {
        state.scan = at < 0 ? text.length : at;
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
    const text = this.#text;
    const rest = text.length - at;
    const tail = !final && rest < this.#longest ? text.slice(at) : null;
    for (const m of this.#markers) {
      if (text.startsWith(m.start, at)) return m;
      if (tail !== null && m.start.length > rest && m.start.startsWith(tail)) return "pending";
    }
    return undefined;
  }

  /** The one-shot result for the text so far. */
  result(): ParsedModule[] {
    let state = this.#state;
    if (!state.open && state.scan < this.#text.length) {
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
    const { entries, open } = this.#state;
    const text = this.#text;
    if (open) {
      const held = heldBack(text, open.from, [open.marker.end]);
      return modulesOf(entries, { marker: open.marker, content: text.slice(open.from, text.length - held) });
    }
    if (entries.length > 0) return modulesOf(entries);
    const start = this.#state.scan < text.length ? this.#state.scan : text.length;
    const held = Math.max(text.length - start, heldBack(text, 0, this.#markers.map((m) => m.start)));
    return narrative(text.slice(0, text.length - held));
  }
}

/** Length of the longest tail of `text` (at or after `from`) that is a proper prefix of one of `markers`. */
function heldBack(text: string, from: number, markers: readonly string[]): number {
  const longest = Math.max(0, ...markers.map((m) => m.length));
  for (let i = Math.max(from, text.length - longest + 1); i < text.length; i++) {
    if (text[i] !== OPEN) continue;
    const tail = text.slice(i);
    if (markers.some((m) => m.length > tail.length && m.startsWith(tail))) return text.length - i;
  }
  return 0;
}

// How the conversation is shown: which parsed modules of a reply go into the message and which
// to the sidebar, and which message is the program's own opening request.
import type { ChatMessage, OutputModule, RpCard } from "../records/records.gen";
import { openingInput } from "./prompt";
import { NARRATIVE_ID, type ParsedModule } from "./splitter";

/** A reply that parsed into the narrative module alone is shown as plain text. */
export function plainText(parsed: readonly ParsedModule[]): string | null {
  return parsed.length === 1 && parsed[0]!.moduleId === NARRATIVE_ID ? parsed[0]!.content : null;
}

export function sidebarIds(modules: readonly OutputModule[]): ReadonlySet<string> {
  return new Set(modules.filter((m) => m.showInSidebar === true).map((m) => m.moduleId));
}

/** The modules a message shows, in the reply's order: all but the sidebar's. */
export function messageModules(parsed: readonly ParsedModule[], sidebar: ReadonlySet<string>): ParsedModule[] {
  return sidebar.size === 0 ? [...parsed] : parsed.filter((p) => !sidebar.has(p.moduleId));
}

/** The sidebar's modules of one reply, in `modules` order, skipping those the reply lacks. */
export function sidebarModules(parsed: readonly ParsedModule[], modules: readonly OutputModule[]): ParsedModule[] {
  const out: ParsedModule[] = [];
  const seen = new Set<string>();
  for (const m of modules) {
    if (m.showInSidebar !== true || seen.has(m.moduleId)) continue;
    seen.add(m.moduleId);
    const p = parsed.find((x) => x.moduleId === m.moduleId);
    if (p) out.push(p);
  }
  return out;
}

/** An avatar value as an image source: a bare Base64 value (from the asset library) is PNG; "" is none. */
export function avatarSrc(avatar: string | undefined): string | null {
  if (!avatar) return null;
  return avatar.startsWith("data:") ? avatar : `data:image/png;base64,${avatar}`;
}

/**
 * Whether `first`, the first message of a card's history, is the request a new game sends by
 * itself to have the model open the story (the card's opening message, or the fixed request).
 */
export function isOpening(first: ChatMessage | undefined, card: RpCard): boolean {
  return first !== undefined && first.role === "user" && first.content === openingInput(card);
}

/** Lines per group of a shown text. */
export const LINE_GROUP = 40;

/** A text split into groups of `LINE_GROUP` lines (the last one may hold fewer). */
export interface LineGroups {
  groups: readonly string[];
  /** The text that the complete groups (all but the last) cover, through their last line break. */
  closed: string;
}

/**
 * `text` in groups of `LINE_GROUP` lines, each group its lines joined with "\n". When `previous`
 * is the split of a text that this one extends past its complete groups (a reply as it grows),
 * those groups are taken over and only the rest is split.
 */
export function lineGroups(text: string, previous: LineGroups | null): LineGroups {
  const reuse = previous !== null && previous.closed !== "" && text.startsWith(previous.closed);
  const groups = reuse ? previous.groups.slice(0, -1) : [];
  const from = reuse ? previous.closed.length : 0;
  let start = from;
  let lines = 0;
  for (let at = text.indexOf("\n", from); at >= 0; at = text.indexOf("\n", at + 1)) {
    if (++lines < LINE_GROUP) continue;
    groups.push(text.slice(start, at));
    start = at + 1;
    lines = 0;
  }
  groups.push(text.slice(start));
  return { groups, closed: start === from && reuse ? previous.closed : text.slice(0, start) };
}

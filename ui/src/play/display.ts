// How a reply is shown: which parsed modules go into the message and which to the sidebar.
import type { OutputModule } from "../records/card";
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
